/*
 * Turns a texture, or a region of it, into PNG bytes in memory and hands them to the atomic file
 * writer. Encode clips the region, unpacks it to straight-alpha bytes and lets libpng's simplified
 * API compress them. An empty string is its one failure signal, which Write turns into an error
 * text.
 */
#include "toolkit/render/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/AtomicFile.h"

namespace toolkit {

std::string PngWriter::Encode(const PixelTexture& t, int x, int y, int width, int height) {
    // A region in the engine's convention (y from the bottom), clamped to the texture.
    if (width < 0) width = t.width();
    if (height < 0) height = t.height();
    // Both ends are clamped, not the size: x -2 with width 5 gives columns 0 to 2, so w is 3. A
    // region wholly outside has no size left and returns empty.
    const int x0 = std::clamp(x, 0, t.width()), y0 = std::clamp(y, 0, t.height());
    const int x1 = std::clamp(x + width, 0, t.width()), y1 = std::clamp(y + height, 0, t.height());
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int row = 0; row < h; ++row) {
        const int ty = y1 - 1 - row;  // PNG rows run top first
        for (int col = 0; col < w; ++col) {
            const engine::Color c = t.GetPixel(x0 + col, ty);
            uint8_t* p = &rgba[(static_cast<size_t>(row) * w + col) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call then fills a string
    // of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool PngWriter::Write(const PixelTexture& texture, const std::string& path, std::string* error) {
    const std::string bytes = Encode(texture);
    if (bytes.empty()) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    return engine::AtomicFile::Write(path, std::string_view(bytes), error);
}

}  // namespace toolkit
