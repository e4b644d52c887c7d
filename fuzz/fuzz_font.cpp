// Font bytes as a bundle or a download brings them: checked, opened and a
// few glyphs rasterised at several sizes; refused or drawn, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "toolkit/text/FontFace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        engine::Log::SetLogHandler([](engine::LogType, const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!engine::Font::IsFontData(bytes, &error)) return 0;
    engine::Ref<engine::Font> font = engine::MakeRef<engine::Font>("fuzz", std::move(bytes));
    engine::Ref<toolkit::FontFace> face = toolkit::FontFace::FromAsset(font);
    if (!face) return 0;
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), 0x4E2Du, 0x1F600u})
        for (int px : {8, 24, 300}) (void)face->GetGlyph(cp, px);
    return 0;
}
