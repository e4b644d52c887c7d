// 3D text layout: the anchor places the text's box, lines stack by the
// font's line height, tags take no room, and the box agrees with the
// advances read from the font file by Python.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/TextMesh.h"
#include "support/EngineHarness.h"

using engine::Bounds;
using engine::GameObject;
using engine::Ref;
using engine::TextAnchor;
using engine::TextMesh;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The sum of the unhinted advances of one line, in pixels.
float PythonAdvance(int px, const std::string& text) {
    const std::string cmd = "python3 " GAME_SOURCE_DIR "/tests/support/font_metrics.py " + std::string(kDejaVu) + " " +
                            std::to_string(px) + " '" + text + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[256] = {};
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    float advance = -1;
    std::istringstream(std::string(buf, n)) >> advance;
    return advance;
}

class TextMeshLayout : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        std::ifstream in(kDejaVu, std::ios::binary);
        font = engine::MakeRef<engine::Font>("DejaVuSans", std::string(std::istreambuf_iterator<char>(in), {}));
        go = GameObject::Create("text");
        mesh = go->AddComponent<TextMesh>();
        mesh->SetFont(font);
        mesh->SetFontSize(50);
        mesh->SetCharacterSize(10);  // one pixel = one unit
    }
    Bounds Box() { return mesh->GetMesh().GetBounds(); }
    Ref<engine::Font> font;
    Ref<GameObject> go;
    Ref<TextMesh> mesh;
};

}  // namespace

TEST_F(TextMeshLayout, AnchorsPlaceTheTextsBox) {
    const std::string text = "Ag x";  // a trailing glyph's advance beyond its ink counts in the box
    mesh->SetText(text);
    const float width = PythonAdvance(50, text);
    ASSERT_GT(width, 0) << "python3 is needed";
    mesh->SetAnchor(TextAnchor::UpperLeft);
    const Bounds upperLeft = Box();
    EXPECT_GT(upperLeft.min().x, 0);  // the first glyph's left bearing
    EXPECT_LT(upperLeft.max().y, 0);  // below the line's top
    mesh->SetAnchor(TextAnchor::LowerLeft);
    const float lineHeight = Box().center.y - upperLeft.center.y;
    EXPECT_GT(lineHeight, 50);
    EXPECT_LT(lineHeight, 70);
    for (int a = 0; a < 9; ++a) {
        mesh->SetAnchor(static_cast<TextAnchor>(a));
        const Bounds b = Box();
        const int column = a % 3, row = a / 3;
        EXPECT_NEAR(b.center.x - upperLeft.center.x, -column * width / 2, 0.05) << a;
        EXPECT_NEAR(b.center.y - upperLeft.center.y, row * lineHeight / 2, 1e-3) << a;
        EXPECT_FLOAT_EQ(b.size().x, upperLeft.size().x);
    }

    // Two lines: the second one a line height lower, the box twice as tall.
    mesh->SetAnchor(TextAnchor::UpperLeft);
    mesh->SetText("Ag x\nAg x");
    EXPECT_NEAR(Box().size().y - upperLeft.size().y, lineHeight, 1e-3);
    mesh->SetAnchor(TextAnchor::LowerLeft);
    EXPECT_NEAR(Box().min().y - (upperLeft.min().y - lineHeight), 2 * lineHeight, 1e-3);
}

TEST_F(TextMeshLayout, TagsTakeNoRoomUnlessRichTextIsOff) {
    mesh->SetText("Ag");
    const float plain = Box().size().x;
    const size_t quads = mesh->GetMesh().vertices.size() / 4;
    struct Case {
        const char* text;
        bool rich;
        bool sameAsPlain;
    } cases[] = {
        {"<color=#ff0000>A</color>g", true, true},
        {"<b><i>A</i></b><size=30>g</size>", true, true},
        {"<b>Ag", true, true},   // unclosed styles still take no room
        {"<x>Ag", true, false},  // not a tag it knows
        {"<color=#ff0000>Ag", false, false},
        {"A<g", true, false},
    };
    for (const Case& c : cases) {
        mesh->SetRichText(c.rich);
        mesh->SetText(c.text);
        EXPECT_EQ(std::abs(Box().size().x - plain) < 1e-3, c.sameAsPlain) << c.text;
    }
    mesh->SetRichText(true);
    mesh->SetText("<b>Ag</b>");
    EXPECT_EQ(mesh->GetMesh().vertices.size() / 4, quads);
    EXPECT_EQ(mesh->GetMesh().triangles.size(), quads * 6);
    EXPECT_TRUE(mesh->GetMesh().IsValid());
}

TEST_F(TextMeshLayout, ColourScaleAndMissingFonts) {
    mesh->SetText("Ag");
    mesh->SetColor(engine::Color(1, 0, 0, 1));
    for (const engine::Color& c : mesh->GetMesh().colors) EXPECT_EQ(c, engine::Color(1, 0, 0, 1));
    const float wide = Box().size().x;
    mesh->SetCharacterSize(5);
    EXPECT_NEAR(Box().size().x, wide / 2, 1e-3);

    // The renderer's bounds are the mesh's box in world space.
    Ref<engine::MeshRenderer> r = go->AddComponent<engine::MeshRenderer>();
    go->GetTransform()->SetPosition({100, 0, 0});
    go->GetTransform()->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(r->GetBounds().size().x, wide, 1e-3);
    EXPECT_NEAR(r->GetBounds().center.x, 100 + 2 * Box().center.x, 1e-3);

    // Not a font, no font, a destroyed font: nothing is laid out.
    mesh->SetFont(engine::MakeRef<engine::Font>("junk", std::string(64, 'x')));
    EXPECT_TRUE(mesh->GetMesh().vertices.empty());
    mesh->SetFont(nullptr);
    EXPECT_TRUE(mesh->GetMesh().vertices.empty());
    EXPECT_EQ(r->GetBounds().size().x, 0);
    mesh->SetFont(font);
    EXPECT_FALSE(mesh->GetMesh().vertices.empty());
    GameObject::DestroyImmediate(font.get(), true);
    EXPECT_TRUE(mesh->GetMesh().vertices.empty());
}
