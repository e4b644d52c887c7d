// PNG and JPEG decoding on arbitrary bytes: decoded or refused with a text,
// never past the budget given, never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t kBudget = uint64_t(64) << 20;
    int w = 0, h = 0;
    engine::TextureFormat format = engine::TextureFormat::RGBA32;
    engine::PixelBuffer pixels;
    std::string error;
    if (engine::DecodeImage(data, size, w, h, format, pixels, error, kBudget)) {
        if (pixels.size() != size_t(w) * size_t(h) * size_t(engine::BytesPerPixel(format)) || pixels.size() > kBudget)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
