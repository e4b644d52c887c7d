// Structure-aware: the input is split (at the first NUL byte) into the two
// documents of a bundle, its manifest and its objects, which are packed into
// a well-formed container here, so every input reaches the document parser,
// the object checks and the object builder instead of stopping at the
// container. Every input loads or is refused with a line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"

namespace {

uint32_t Crc32(std::string_view s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void Put16(std::string& o, uint32_t v) {
    o += char(v & 0xFF);
    o += char((v >> 8) & 0xFF);
}
void Put32(std::string& o, uint32_t v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}

// A zip of stored entries.
std::string Pack(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out, dir;
    for (const auto& [name, data] : entries) {
        const uint32_t offset = uint32_t(out.size()), crc = Crc32(data), n = uint32_t(data.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, crc);
        Put32(out, n);
        Put32(out, n);
        Put16(out, uint32_t(name.size()));
        Put16(out, 0);
        out += name;
        out += data;
        Put32(dir, 0x02014b50);
        Put16(dir, 20);
        Put16(dir, 20);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0);
        Put32(dir, crc);
        Put32(dir, n);
        Put32(dir, n);
        Put16(dir, uint32_t(name.size()));
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0);
        Put32(dir, offset);
        dir += name;
    }
    const uint32_t dirOffset = uint32_t(out.size());
    out += dir;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(entries.size()));
    Put16(out, uint32_t(entries.size()));
    Put32(out, uint32_t(dir.size()));
    Put32(out, dirOffset);
    Put16(out, 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        engine::RegisterEngineComponents();
        engine::Log::SetLogHandler([](engine::LogType, const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t cut = in.find('\0');
    std::string manifest(in.substr(0, cut));
    std::string objects(cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1));
    // A short blob beside them, for documents that name a data entry.
    const std::string bundle =
        Pack({{"manifest.json", manifest}, {"objects.json", objects}, {"data/1.bin", std::string(16, '\x7f')}});
    engine::Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromMemory(bundle.data(), bundle.size());
    if (b) {
        if (engine::Ref<engine::Object> main = b->GetMainAsset()) engine::CopyAsset(main.get());
        b->Unload(true);
    }
    engine::AssetBundle::UnloadUnusedAssets();
    return 0;
}
