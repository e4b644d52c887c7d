#include "system/ui/text/CGetLabelWidth.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/TextPrinter.h"

namespace {
// Kept by file: the resources folder may change (tests, a restart), and the
// glyphs measured so far stay with their face. An engine reset drops it with
// every other object.
engine::Ref<toolkit::FontFace> SystemFont() {
    static std::string loadedPath;
    static engine::Ref<toolkit::FontFace> font;
    static const bool listening = [] {
        engine::Engine::Instance().AddResetListener([] {
            font.reset();
            loadedPath.clear();
        });
        return true;
    }();
    (void)listening;
    for (const char* ext : {"", ".ttf", ".ttc", ".otf"}) {
        const std::string path = engine::Resources::Resolve(std::string(CGetLabelWidth::FONT_PATH) + ext);
        if (path.empty()) continue;
        if (path != loadedPath || !font) {
            font = toolkit::FontFace::Load(path);
            loadedPath = path;
        }
        return font;
    }
    return nullptr;
}
}  // namespace

float CGetLabelWidth::GetWidth(toolkit::UILabel* label) {
    if (!label) return 0;
    engine::Ref<toolkit::FontFace> font = SystemFont();
    if (!font) return 0;
    const std::u16string t = toolkit::TextPrinter::ToUtf16(label->text());
    float width = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        uint32_t cp = t[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (t[++i] - 0xDC00);
        if (const toolkit::FontFace::Glyph* g = font->GetGlyph(cp, label->fontSize())) width += g->advance;
    }
    return width;
}
