// Atlases and textures named by widgets and loaded through the loader
// facade: the keep-alive pool shared by sprites, the finish callback, the
// pixel-perfect resize after a load, the tint on material reads, shipped
// image files, and names that would leave the texture folder.

#include "UIFixture.h"
#include "engine/GameObject.h"
#include "system/core/settings/GlobalPath.h"
#include "system/ui/CUIAssetHost.h"
#include "system/ui/TargetValue.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using engine::Ref;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AtlasByName : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        previousAssets = toolkit::UIAssetHost::Install(&CUIAssetHost::Instance());
        BuildWith();
        PutTexture("tex_atlas", 8, 4);
        nlohmann::json atlas = {
            {"name", "atlas_root"},
            {"components",
             {{{"type", "UIAtlas"},
               {"fields",
                {{"textureAsset", "tex_atlas"},
                 {"sprites", {{{"name", "star"}, {"x", 0}, {"y", 0}, {"width", 4}, {"height", 2}}}}}}}}}};
        PutView("ui_atlas_test", atlas);
        parent = Container("Container_Main")->GetGameObject();
    }
    void TearDown() override {
        toolkit::UIAssetHost::Install(previousAssets);
        UIFixture::TearDown();
    }
    // A w x h texture bundle: the top-left pixel red, the rest blue.
    void PutTexture(const std::string& name, int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i + 2] = px[i + 3] = 255;
        px[0] = 255, px[2] = 0;
        engine::Texture2D t(name, 0, 0);
        ASSERT_TRUE(t.SetPixelData(w, h, engine::TextureFormat::RGBA32, px));
        engine::BundleWriter bw(name, engine::BundleKind::Asset);
        const int id = bw.AddTexture(t);
        bw.SetMainAsset(id, engine::AssetKind::Texture);
        std::string bytes, error;
        ASSERT_TRUE(bw.WriteMemory(bytes, error)) << error;
        const std::string path = CLoader::CLoaderPath::GetABPathPersis() + name + ".ab";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    Ref<toolkit::UISprite> Sprite() {
        auto s = toolkit::UIKit::AddWidget<toolkit::UISprite>(parent, 1);
        s->SetDimensions(50, 50);
        return s;
    }
    toolkit::UIAssetHost* previousAssets = nullptr;
    engine::GameObject* parent = nullptr;
};

TEST_F(AtlasByName, SyncLoadThenTheKeepAlivePoolAndTheFinishCallback) {
    auto a = Sprite();
    a->atlasLoadType = toolkit::UISprite::AtlasLoadType::Sync;
    a->m_isMakePixelPerfectByLoad = true;
    a->SetSpriteName("star");
    int finishedA = 0;
    a->onAtlasFinish = [&] { ++finishedA; };
    a->SetAtlasName(std::string("ui_atlas_test"));
    ASSERT_TRUE(a->atlas());
    EXPECT_EQ(finishedA, 1);
    EXPECT_FALSE(a->onAtlasFinish);
    // The atlas's texture came with it, rows as the UI holds them.
    toolkit::PixelTexture* tex = a->atlas()->texture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->GetPixel(0, 3), Color::red());
    EXPECT_EQ(tex->GetPixel(1, 3), Color::blue());
    // Loaded: pixel perfect once.
    EXPECT_EQ(a->width(), 4);
    EXPECT_EQ(a->height(), 2);

    // A second sprite gets it from the pool before the setter returns, and
    // no resize comes with a pooled atlas.
    auto b = Sprite();
    b->m_isMakePixelPerfectByLoad = true;
    b->SetSpriteName("star");
    int finishedB = 0;
    b->onAtlasFinish = [&] { ++finishedB; };
    b->SetAtlasName(std::string("ui_atlas_test"));
    EXPECT_EQ(b->atlas(), a->atlas());
    EXPECT_EQ(finishedB, 1);
    EXPECT_EQ(b->width(), 50);
    // The same name again: nothing; an empty one removes the atlas.
    b->onAtlasFinish = [&] { ++finishedB; };
    b->SetAtlasName(std::string("ui_atlas_test"));
    EXPECT_EQ(finishedB, 1);
    b->SetAtlasName(std::string());
    EXPECT_FALSE(b->atlas());
    EXPECT_FALSE(b->atlasName());
    // Resize runs on the same sprite name when a resize is pending.
    a->SetDimensions(30, 30);
    a->isResize = true;
    a->SetSpriteName("star");
    EXPECT_EQ(a->width(), 4);
    EXPECT_FALSE(a->isResize);
    a->saveAtlasName();
    // The atlas object carries its asset's name.
    EXPECT_EQ(a->atlasName(), std::optional<std::string>("ui_atlas_test"));
}

TEST_F(AtlasByName, AsyncLoadArrivesLaterAndAFailedOneKeepsTheCallback) {
    GlobalPath::isSyncAtlas = false;
    auto s = Sprite();
    int finished = 0;
    s->onAtlasFinish = [&] { ++finished; };
    s->SetAtlasName(std::string("ui_atlas_test"));
    ASSERT_TRUE(FramesUntil([&] { return s->atlas() != nullptr; }));
    EXPECT_EQ(finished, 1);

    auto missing = Sprite();
    missing->atlasLoadType = toolkit::UISprite::AtlasLoadType::Sync;
    missing->onAtlasFinish = [&] { ++finished; };
    missing->SetAtlasName(std::string("ui_atlas_absent"));
    EXPECT_FALSE(missing->atlas());
    EXPECT_TRUE(missing->onAtlasFinish);
    EXPECT_EQ(finished, 1);
}

TEST_F(AtlasByName, TintOnMaterialReadAndNamesFromTemplatesLoadAtStart) {
    auto s = Sprite();
    s->colorChange = true;
    s->spriteColor = Color::red();
    (void)s->material();
    EXPECT_EQ(s->color(), Color::red());
    // A sprite whose template names the atlas loads it when it starts.
    GlobalPath::isSyncAtlas = true;
    auto t = Sprite();
    t->m_atlasName = "ui_atlas_test";
    EXPECT_FALSE(t->atlas());
    Frame();
    EXPECT_TRUE(t->atlas());
}

TEST_F(AtlasByName, TexturesFromBundlesAndShippedFiles) {
    // From its bundle; a texture the script set meanwhile stays.
    auto w = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    w->tuLoadType = toolkit::UITexture::TULoadType::Async;
    w->SetTextureName(std::string("tex_atlas"));
    auto mine = toolkit::PixelTexture::Create("mine", 2, 2);
    w->SetMainTexture(mine);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(w->mainTexture(), mine.get());
    auto v = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    v->tuLoadType = toolkit::UITexture::TULoadType::Sync;
    v->m_isMakePixelPerfectByLoad = true;
    v->SetTextureName(std::string("tex_atlas"));
    ASSERT_TRUE(v->mainTexture());
    EXPECT_EQ(v->width(), 8);
    EXPECT_EQ(v->height(), 4);

    // Shipped files: only a ".png" there; its size read from the file's header.
    const std::string png = ReadFile(std::string(GAME_SOURCE_DIR) + "/demo/bundles/ui_login/button.png");
    ASSERT_GT(png.size(), 24u);
    readonly.Write("texture/btn.png", png);
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    auto f = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    f->m_loadType = 2;
    f->SetTextureName(std::string("btn"));
    ASSERT_TRUE(f->mainTexture());
    EXPECT_EQ(f->mainTexture()->width(), static_cast<int>(be32(16)));
    EXPECT_EQ(f->mainTexture()->height(), static_cast<int>(be32(20)));

    // Nothing of that name: one error line per call.
    log.Clear();
    auto g = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    g->m_loadType = 2;
    g->SetTextureName(std::string("nothing"));
    g->getTexture();
    EXPECT_EQ(log.Count("!!!!!!!!!!!!!!!!! getTexture fail for name:nothing"), 2);

    // Names that would leave the texture folder are refused, never read.
    readonly.Write("secret.png", png);
    for (const char* bad : {"../secret", "/etc/passwd", "a\\..\\b", "sub/../../secret"}) {
        SCOPED_TRACE(bad);
        log.Clear();
        auto h = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
        h->m_loadType = 2;
        h->SetTextureName(std::string(bad));
        EXPECT_FALSE(h->mainTexture());
        EXPECT_TRUE(log.Contains(std::string("getTexture refused the texture name: ") + bad));
    }
}

TEST_F(AtlasByName, HudMaterialIsBuiltOnceWithTheNamedShaderAndTheAtlasTexture) {
    engine::BundleWriter bw("hud_a1", engine::BundleKind::Asset);
    const int id = bw.NextId();
    bw.AddObject({{"id", id}, {"kind", "Shader"}, {"name", "hud_a1"}});
    bw.SetMainAsset(id, engine::AssetKind::Shader);
    std::string bytes, error;
    ASSERT_TRUE(bw.WriteMemory(bytes, error)) << error;
    std::ofstream(CLoader::CLoaderPath::GetABPathPersis() + "hud_a1.ab", std::ios::binary | std::ios::trunc) << bytes;
    auto s = Sprite();
    s->atlasLoadType = toolkit::UISprite::AtlasLoadType::Sync;
    s->SetAtlasName(std::string("ui_atlas_test"));
    ASSERT_TRUE(s->atlas());
    s->atlas()->hudShaderName = "hud";
    s->atlas()->hudShaderGUID = "a1";
    engine::Material* m = s->atlas()->hudMaterial();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->GetShader());
    EXPECT_EQ(m->GetShader()->GetName(), "hud_a1");
    engine::Ref<engine::Texture2D> main = m->GetMainTexture();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetWidth(), 8);
    // Rows top first again: the top-left texel is the red one.
    EXPECT_EQ(main->GetPixelData()[0], 255);
    EXPECT_EQ(main->GetPixelData()[2], 0);
    EXPECT_EQ(main->GetPixelData()[6], 255);
    // Kept, with the shader it was built with.
    s->atlas()->hudShaderGUID = "other";
    EXPECT_EQ(s->atlas()->hudMaterial(), m);
}

TEST_F(AtlasByName, ValueBindingNamesAtlasesAndTextures) {
    GlobalPath::isSyncAtlas = GlobalPath::isSyncTU = true;
    auto s = Sprite();
    auto t = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    TargetValue::setValue(s.get(), "UISprite", "atlasName", script::Value("ui_atlas_test"));
    TargetValue::setValue(t.get(), "UITexture", "textureName", script::Value("tex_atlas"));
    EXPECT_TRUE(s->atlas());
    ASSERT_TRUE(t->mainTexture());
    EXPECT_EQ(t->mainTexture()->height(), 4);
    // Null clears both.
    TargetValue::setValue(s.get(), "UISprite", "atlasName", script::Value());
    TargetValue::setValue(t.get(), "UITexture", "textureName", script::Value());
    EXPECT_FALSE(s->atlas());
    EXPECT_FALSE(t->mainTexture());
    EXPECT_ANY_THROW(TargetValue::setValue(t.get(), "UITexture", "textureName", script::Value(3)));
}

TEST_F(AtlasByName, ReloadOnStartDropsTheStoredTextureForTheNamedOne) {
    GlobalPath::isSyncTU = true;
    auto stored = toolkit::PixelTexture::Create("tex_atlas", 1, 1);
    auto w = toolkit::UIKit::AddWidget<toolkit::UITexture>(parent, 1);
    w->m_reloadOnStart = true;
    w->SetMainTexture(stored);
    Frame();
    ASSERT_TRUE(w->mainTexture());
    EXPECT_NE(w->mainTexture(), stored.get());
    EXPECT_EQ(w->mainTexture()->width(), 8);
    w->saveTextureName();
    EXPECT_EQ(w->textureName(), std::optional<std::string>("tex_atlas"));
}

}  // namespace

namespace {

class FontByName : public AtlasByName {};

TEST_F(FontByName, DynamicFontBundleSharedThroughThePoolAndSaved) {
    const std::string ttf = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(ttf.empty());
    engine::BundleWriter bw("font_main", engine::BundleKind::Asset);
    const int id = bw.AddBytesAsset(engine::AssetKind::Font, "font_main", ttf, ".ttf");
    bw.SetMainAsset(id, engine::AssetKind::Font);
    std::string bytes, error;
    ASSERT_TRUE(bw.WriteMemory(bytes, error)) << error;
    const std::string path = CLoader::CLoaderPath::GetABPathPersis() + "font_main.ab";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    auto a = toolkit::UIKit::AddWidget<toolkit::UILabel>(parent, 1);
    a->m_strFontName = "font_main";
    a->SetText("Hi");
    ASSERT_TRUE(FramesUntil([&] { return a->trueTypeFont() != nullptr; }));
    EXPECT_GT(a->printedSize().x, 0);
    // The second label finds it in the keep-alive pool inside its start.
    auto b = toolkit::UIKit::AddWidget<toolkit::UILabel>(parent, 1);
    b->m_strFontName = "font_main";
    Frame();
    EXPECT_EQ(b->trueTypeFont(), a->trueTypeFont());
    b->saveFont();
    EXPECT_EQ(b->m_strFontName, "font_main");
    EXPECT_FALSE(b->trueTypeFont());
    // A bundle of another kind under a bitmap font's name: nothing set.
    auto c = toolkit::UIKit::AddWidget<toolkit::UILabel>(parent, 1);
    c->m_strUIFontName = "tex_atlas";
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(c->bitmapFont());
    EXPECT_FALSE(c->trueTypeFont());
}

}  // namespace
