// The 3D text driver: meshes collected at wake, fonts from the keep-alive
// pool or the resources, markup for the text and plain text for the shadows,
// and sizes from the renderer's bounds (checked against the font's own tables).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectDocument.h"
#include "engine/Resources.h"
#include "engine/TextMesh.h"
#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "support/LuaFixture.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/ui/text/CTextMeshSetValue.h"
#include "system/ui/text/TextServices.h"
#include "toolkit/text/UILabel.h"

using engine::GameObject;
using engine::MeshRenderer;
using engine::Ref;
using engine::TextMesh;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Ink {
    float advance = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Unhinted metrics of one line, read from the font file's tables by Python.
Ink PythonInk(const std::string& font, int px, const std::string& text) {
    const std::string cmd = "python3 " GAME_SOURCE_DIR "/tests/support/font_metrics.py '" + font + "' " +
                            std::to_string(px) + " '" + text + "'";
    Ink ink;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return ink;
    char buf[256] = {};
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    std::istringstream(std::string(buf, n)) >> ink.advance >> ink.xmin >> ink.xmax >> ink.ymin >> ink.ymax;
    return ink;
}

class TextMeshSetValue : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        CLoader::CPoolManager::ResetForTests();
        std::filesystem::create_directories(resources.Path() + "/font");
        std::filesystem::copy_file(kDejaVu, resources.Path() + "/font/ui_font_system.ttf");
        root = GameObject::Create("title");
        mainMesh = root->AddComponent<TextMesh>();
        mainRenderer = root->AddComponent<MeshRenderer>();
        shadowGo = GameObject::Create("shadow");
        shadowGo->GetTransform()->SetParent(root->GetTransform(), false);
        shadowGo->SetActive(false);  // collected all the same
        shadowMesh = shadowGo->AddComponent<TextMesh>();
        shadowGo->AddComponent<MeshRenderer>();
    }
    void TearDown() override {
        CLoader::CPoolManager::ResetForTests();
        EngineHarness::TearDown();
    }
    Ref<GameObject> root, shadowGo;
    Ref<TextMesh> mainMesh, shadowMesh;
    Ref<MeshRenderer> mainRenderer;
};

}  // namespace

TEST_F(TextMeshSetValue, WakeCollectsMeshesAndGivesThemTheFontFromTheResources) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    ASSERT_TRUE(c->tms.has_value());
    ASSERT_EQ(c->tms->size(), 2u);
    EXPECT_EQ((*c->tms)[0], mainMesh);
    EXPECT_EQ((*c->tms)[1], shadowMesh);

    // Loaded once, then kept alive under its name.
    Ref<engine::Object> kept = CLoader::CPoolManager::GetInstance()->GetDontDestroyObj("ui_font_system");
    auto* font = dynamic_cast<engine::Font*>(kept.get());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(mainMesh->GetFont().get(), font);
    EXPECT_EQ(shadowMesh->GetFont().get(), font);
    EXPECT_EQ(mainRenderer->GetSharedMaterial(), font->GetMaterial());
    EXPECT_EQ(font->GetMaterial()->GetRenderQueue(), 3000);  // not changed with renderQueue 0

    // A second driver takes the pool's font, not a new load; renderQueue applies.
    std::filesystem::remove(resources.Path() + "/font/ui_font_system.ttf");
    c->renderQueue = 3100;
    c->GetFont();
    EXPECT_EQ(mainMesh->GetFont().get(), font);
    EXPECT_EQ(font->GetMaterial()->GetRenderQueue(), 3100);
}

TEST_F(TextMeshSetValue, FontsFromThePoolAndFontsFoundNowhere) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    const Ref<engine::Font> system = mainMesh->GetFont();
    ASSERT_TRUE(system);
    CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();

    // A font kept under another name is used as it is.
    Ref<engine::Font> other = engine::MakeRef<engine::Font>("other", system->GetBytes());
    pool->CacheDontDestroyObj("other", other.get());
    c->strFontName = "other";
    c->GetFont();
    EXPECT_EQ(mainMesh->GetFont(), other);
    EXPECT_EQ(mainRenderer->GetSharedMaterial(), other->GetMaterial());

    // Not a font under the key, and no such resource: nothing changes, nothing is stored.
    Ref<GameObject> notFont = GameObject::Create("not a font");
    pool->CacheDontDestroyObj("missing", notFont.get());
    c->strFontName = "missing";
    c->GetFont();
    EXPECT_EQ(mainMesh->GetFont(), other);
    EXPECT_EQ(mainRenderer->GetSharedMaterial(), other->GetMaterial());
    EXPECT_EQ(pool->GetDontDestroyObj("missing").get(), notFont.get());

    // The empty name does nothing.
    c->strFontName = "";
    c->GetFont();
    EXPECT_EQ(mainMesh->GetFont(), other);
}

TEST_F(TextMeshSetValue, MarkupGoesToTheTextAndPlainTextToTheShadows) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    struct Case {
        const char* text;
        const char* shadow;
    } cases[] = {
        {"<color=#ff0000>12</color>", "12"},
        {"<b>a</b> <i>b</i>", "a b"},
        {"a < b", "a < b"},          // no ">": not markup
        {"a > b < c", "a > b < c"},  // both, but no tag: Ckeditor finds none
        {"", ""},
    };
    for (const Case& k : cases) {
        c->SetText(k.text);
        EXPECT_EQ(c->GetText(), k.text);
        EXPECT_EQ(mainMesh->GetText(), k.text);
        EXPECT_EQ(shadowMesh->GetText(), k.shadow) << k.text;
    }
}

TEST_F(TextMeshSetValue, ColourAndSizeAndTheCaseWithoutMeshes) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    c->SetColorHex("FF000080");
    EXPECT_FLOAT_EQ(mainMesh->GetColor().r, 1);
    EXPECT_FLOAT_EQ(mainMesh->GetColor().g, 0);
    EXPECT_NEAR(mainMesh->GetColor().a, 128.0 / 255, 1e-6);
    EXPECT_EQ(shadowMesh->GetColor(), engine::Color::white());  // the text only
    EXPECT_THROW(c->SetColorHex("FF00"), std::invalid_argument);
    c->SetColor(engine::Color(0, 0, 1, 1));
    EXPECT_EQ(mainMesh->GetColor(), engine::Color(0, 0, 1, 1));
    c->SetFontSize(30, 0.5f);
    for (const Ref<TextMesh>& m : {mainMesh, shadowMesh}) {
        EXPECT_EQ(m->GetFontSize(), 30);
        EXPECT_FLOAT_EQ(m->GetCharacterSize(), 0.5f);
    }

    Ref<GameObject> bare = GameObject::Create("bare");
    Ref<CTextMeshSetValue> none = bare->AddComponent<CTextMeshSetValue>();
    ASSERT_TRUE(none->tms.has_value());
    EXPECT_TRUE(none->tms->empty());
    EXPECT_EQ(none->GetText(), std::nullopt);
    none->SetText("x");
    none->SetColorHex("00000000");
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_EQ(none->GetHeight(), 0);
}

TEST_F(TextMeshSetValue, SizeIsTheFirstMeshsRendererBoundsAgreeingWithTheFontTables) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    const Ink ink = PythonInk(kDejaVu, 40, "Hg");
    ASSERT_GT(ink.xmax, 0) << "python3 and the font are needed";
    c->SetFontSize(40, 1);  // one pixel = 0.1 units
    c->SetText("Hg");
    EXPECT_NEAR(c->GetWidth(), (ink.xmax - ink.xmin) * 0.1f, 0.01);
    EXPECT_NEAR(c->GetHeight(), (ink.ymax - ink.ymin) * 0.1f, 0.01);

    // World size: the object's scale counts; markup takes no room in the text.
    root->GetTransform()->SetLocalScale({2, 3, 1});
    c->SetText("<color=#00ff00>Hg</color>");
    EXPECT_NEAR(c->GetWidth(), (ink.xmax - ink.xmin) * 0.2f, 0.02);
    EXPECT_NEAR(c->GetHeight(), (ink.ymax - ink.ymin) * 0.3f, 0.03);

    // A longer text is as wide as its own ink, whatever the font size.
    const Ink wide = PythonInk(kDejaVu, 24, "Width 123");
    root->GetTransform()->SetLocalScale({1, 1, 1});
    c->SetFontSize(24, 2);  // one pixel = 0.2 units
    c->SetText("Width 123");
    EXPECT_NEAR(c->GetWidth(), (wide.xmax - wide.xmin) * 0.2f, 0.02);

    // The first mesh gone: no size, and the shadows still take texts.
    GameObject::DestroyImmediate(mainMesh.get());
    EXPECT_EQ(c->GetWidth(), 0);
    EXPECT_EQ(c->GetHeight(), 0);
    EXPECT_EQ(c->GetText(), std::nullopt);
    c->SetText("<b>x</b>");
    EXPECT_EQ(shadowMesh->GetText(), "x");
}

TEST_F(TextMeshSetValue, SaveFontAndClearReferenceCollectAgain) {
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    Ref<GameObject> late = GameObject::Create("late");
    late->GetTransform()->SetParent(root->GetTransform(), false);
    Ref<TextMesh> lateMesh = late->AddComponent<TextMesh>();
    Ref<MeshRenderer> lateRenderer = late->AddComponent<MeshRenderer>();
    lateRenderer->SetSharedMaterial(mainRenderer->GetSharedMaterial());

    c->SaveFont();  // a list is set: kept
    EXPECT_EQ(c->tms->size(), 2u);
    c->tms->clear();
    c->SaveFont();  // empty: collected again
    EXPECT_EQ(c->tms->size(), 3u);

    c->tms = CTextMeshSetValue::Meshes{mainMesh};
    c->ClearReference();
    ASSERT_EQ(c->tms->size(), 3u);
    for (const Ref<TextMesh>& m : *c->tms) EXPECT_EQ(m->GetFont(), nullptr);
    EXPECT_EQ(mainRenderer->GetSharedMaterial(), nullptr);
    EXPECT_EQ(lateRenderer->GetSharedMaterial(), nullptr);
}

// As the scripts reach it: the text property, the meshes as a table, and a
// bad colour text raised as a Lua error.
void RegisterCTextMeshSetValue(lua_State* L);

TEST_F(TextMeshSetValue, ScriptsDriveTheTextAndSeeTheMeshes) {
    support::LuaFixture lua;
    for (const auto& entry : script::LuaServer::EngineBindList()) entry.fn(lua.L());
    RegisterCTextMeshSetValue(lua.L());
    Ref<CTextMeshSetValue> c = root->AddComponent<CTextMeshSetValue>();
    script::Push(lua.L(), c);
    lua_setglobal(lua.L(), "tv");
    EXPECT_EQ(lua.Run(R"(
        tv.text = "<color=#ff0000>7</color>"
        assert(#tv.tms == 2)
        assert(tv.tms[1].text == "<color=#ff0000>7</color>", tv.tms[1].text)
        assert(tv.tms[2].text == "7")
        assert(tv:GetText() == tv.text)
        tv:SetFontSize(30, 0.5)
        assert(tv.tms[2].fontSize == 30)
        assert(tv.strFontName == "ui_font_system" and tv.renderQueue == 0)
        assert(tv:GetWidth() > 0)
        local ok, err = pcall(function() tv:SetColorHex("zz") end)
        assert(not ok and tostring(err):find("HexToColor"), tostring(err))
        tv.tms = {}
        tv:SaveFont()
        assert(#tv.tms == 2)
    )"),
              "");
}

// Carried by a screen's document: fields set before the wake, children built
// before it, so the shadow is collected and the queue applied.
TEST_F(TextMeshSetValue, ScreensCarryItByType) {
    RegisterTextComponents();
    const nlohmann::json doc = nlohmann::json::parse(R"({"name": "hp", "components": [
          {"type": "TextMesh", "fields": {"text": "100", "fontSize": 30, "anchor": 4}},
          {"type": "MeshRenderer"},
          {"type": "CTextMeshSetValue", "fields": {"renderQueue": 3200, "resetShadow": true}}],
        "children": [{"name": "shadow", "active": false, "components": [{"type": "TextMesh"}, {"type": "MeshRenderer"}]}]})");
    Ref<GameObject> go = engine::ObjectDocument::Instantiate(doc, nullptr, "test");
    ASSERT_TRUE(go);
    Ref<CTextMeshSetValue> c = go->GetComponent<CTextMeshSetValue>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->resetShadow);
    ASSERT_EQ(c->tms->size(), 2u);
    EXPECT_EQ(c->GetText(), "100");
    EXPECT_EQ((*c->tms)[0]->GetAnchor(), engine::TextAnchor::MiddleCenter);
    ASSERT_TRUE((*c->tms)[1]->GetFont());
    EXPECT_EQ((*c->tms)[1]->GetFont()->GetMaterial()->GetRenderQueue(), 3200);
    EXPECT_GT(c->GetWidth(), 0);
}
