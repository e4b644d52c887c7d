// Atlases, fonts and views carried in bundles: a source folder packed by the
// packer (the atlas image written by Python's zlib), loaded by the engine and
// shown under the UI, drawn and clicked.

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/AssetBundle.h"
#include "engine/BundleArchive.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/render/UIAssetImport.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIScrollBar.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using engine::Ref;
using nlohmann::json;
using namespace toolkit;

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int RunCommand(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    out->clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A 32x16 RGBA image: the left half opaque red, the right half blue at
// alpha 128, one white texel at (20, 4) from the top-left.
const char* kPng = R"(
import struct, sys, zlib
w, h = 32, 16
rows = b''
for y in range(h):
    row = b'\x00'
    for x in range(w):
        if (x, y) == (20, 4): row += bytes([255, 255, 255, 255])
        elif x < 16: row += bytes([255, 0, 0, 255])
        else: row += bytes([0, 0, 255, 128])
    rows += row
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + \
      chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
)";

}  // namespace

class BundleView : public support::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        RegisterToolkitComponents();
        camera = UICamera::list().front();
        camera->cachedCamera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->cachedCamera()->SetBackgroundColor(Color::black());
        target = PixelTexture::Create("rt", 1280, 720);
        camera->targetTexture = target;
    }

    // The view's source folder: an atlas image, a font file, an atlas, a
    // bitmap font over the atlas, and the view that uses them.
    std::string WriteSource() {
        const std::string src = work.File("src");
        std::string out;
        work.Write("png.py", kPng);
        work.Write("src/keep", "");
        EXPECT_EQ(RunCommand("python3 " + work.File("png.py") + " " + src + "/atlas.png", &out), 0) << out;
        EXPECT_EQ(RunCommand(std::string("cp ") + kFontFile + " " + src + "/sans.ttf", &out), 0) << out;
        const json atlas = {{"name", "ui_atlas"},
                            {"components",
                             {{{"type", "UIAtlas"},
                               {"fields",
                                {{"texture", {{"ref", 1}}},
                                 {"sprites",
                                  {{{"name", "red"}, {"x", 0}, {"y", 0}, {"width", 16}, {"height", 16}},
                                   {{"name", "blue"}, {"x", 16}, {"y", 0}, {"width", 16}, {"height", 16}}}}}}}}}};
        // One glyph "A": the 8x8 red square at the atlas's top-left.
        const json font = {
            {"name", "ui_pixelfont"},
            {"components",
             {{{"type", "UIFont"},
               {"fields",
                {{"atlas", {{"ref", 3}}},
                 {"size", 8},
                 {"glyphs", {{{"char", "A"}, {"x", 0}, {"y", 0}, {"width", 8}, {"height", 8}, {"advance", 9}}}}}}}}}};
        auto widget = [](const char* name, float x, float y, json components) {
            return json{{"name", name}, {"position", {x, y, 0}}, {"components", std::move(components)}};
        };
        const json view = {
            {"name", "ui_shop"},
            {"components", {{{"type", "UIPanel"}, {"fields", {{"depth", 1}}}}}},
            {"children",
             {widget(
                  "ui_icon", -300, 0,
                  {{{"type", "UISprite"},
                    {"fields",
                     {{"atlas", {{"ref", 3}}}, {"spriteName", "red"}, {"width", 64}, {"height", 64}, {"depth", 1}}}}}),
              widget("ui_title", 200, 0,
                     {{{"type", "UILabel"},
                       {"fields",
                        {{"font", {{"ref", 2}}},
                         {"text", "Shop"},
                         {"fontSize", 40},
                         {"width", 300},
                         {"height", 60},
                         {"color", {0, 1, 0, 1}},
                         {"depth", 2}}}}}),
              widget("ui_glyph", 0, 200,
                     {{{"type", "UILabel"},
                       {"fields",
                        {{"font", {{"ref", 4}}},
                         {"text", "A"},
                         {"fontSize", 32},
                         {"width", 40},
                         {"height", 40},
                         {"depth", 3}}}}}),
              widget(
                  "ui_ok", 0, -200,
                  {{{"type", "UISprite"},
                    {"fields",
                     {{"atlas", {{"ref", 3}}}, {"spriteName", "blue"}, {"width", 100}, {"height", 50}, {"depth", 4}}}},
                   {{"type", "UIHitBox"}},
                   {{"type", "UIButton"}, {"fields", {{"btnKey", "buy"}}}}}),
              widget("ui_photo", 300, -200,
                     {{{"type", "UITexture"},
                       {"fields", {{"mainTexture", {{"ref", 1}}}, {"width", 64}, {"height", 32}, {"depth", 5}}}}})}}};
        const json objects = {{"objects",
                               {{{"id", 1}, {"kind", "Texture"}, {"name", "atlas_tex"}, {"file", "atlas.png"}},
                                {{"id", 2}, {"kind", "Font"}, {"name", "sans"}, {"file", "sans.ttf"}},
                                {{"id", 3}, {"kind", "Template"}, {"name", "ui_atlas"}, {"object", atlas}},
                                {{"id", 4}, {"kind", "Template"}, {"name", "ui_pixelfont"}, {"object", font}},
                                {{"id", 5}, {"kind", "Template"}, {"name", "ui_shop"}, {"file", "view.json"}}}}};
        work.Write("src/view.json", view.dump(2));
        work.Write("src/objects.json", objects.dump(2));
        work.Write("src/manifest.json", json{{"name", "ui_shop"}, {"kind", "asset"}, {"main", 5}}.dump());
        return src;
    }

    Ref<engine::AssetBundle> Pack() {
        const std::string src = WriteSource(), out = work.File("ui_shop.ab");
        std::string text;
        EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + src + " " + out, &text), 0) << text;
        return engine::AssetBundle::LoadFromFile(out);
    }

    Ref<engine::GameObject> Show(engine::GameObject* templ) {
        engine::Transform* main = root->GetComponent<UIViewRoot>()->GetContainer("Container_Main");
        return UIKit::AddChild(main->GetGameObject(), templ);
    }

    // Texel under a UI point (the target is the screen, one texel a pixel).
    Color At(float x, float y) { return target->GetPixel(static_cast<int>(x + 640), static_cast<int>(y + 360)); }
    int CountInRect(float x0, float y0, float x1, float y1, bool (*pred)(Color)) {
        int n = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) n += pred(At(float(x), float(y)));
        return n;
    }

    support::TempDir work{"bundleview"};
    UICamera* camera = nullptr;
    Ref<PixelTexture> target;
};

TEST_F(BundleView, PackedViewLoadsWithItsAtlasFontsAndWorkingWidgets) {
    Ref<engine::AssetBundle> bundle = Pack();
    ASSERT_TRUE(bundle) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0) << log.Dump();
    Ref<engine::GameObject> templ = bundle->GetMainAsset().As<engine::GameObject>();
    ASSERT_TRUE(templ);

    // The atlas template holds the image's pixels (premultiplied) and the sprite list.
    Ref<engine::GameObject> atlasGo = bundle->LoadAsset<engine::GameObject>("ui_atlas");
    ASSERT_TRUE(atlasGo);
    Ref<UIAtlas> atlas = atlasGo->GetComponent<UIAtlas>();
    ASSERT_TRUE(atlas && atlas->texture());
    EXPECT_EQ(atlas->GetListOfSprites(), (std::vector<std::string>{"red", "blue"}));
    PixelTexture* tex = atlas->texture();
    EXPECT_EQ(tex->width(), 32);
    EXPECT_EQ(tex->height(), 16);
    EXPECT_EQ(tex->data()[0], 0xFFFF0000u);            // top-left: opaque red
    EXPECT_EQ(tex->data()[16], 0x80000080u);           // blue at alpha 128, premultiplied
    EXPECT_EQ(tex->data()[4 * 32 + 20], 0xFFFFFFFFu);  // the white texel, rows from the top

    Ref<engine::GameObject> view = Show(templ.get());
    Ref<engine::GameObject> view2 = Show(templ.get());
    auto find = [](engine::GameObject* v, const char* n) { return v->GetTransform()->Find(n)->GetGameObject(); };
    Ref<UISprite> icon = find(view.get(), "ui_icon")->GetComponent<UISprite>();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->atlas(), atlas.get());
    // A second copy of the view shares the atlas and its pixels.
    EXPECT_EQ(find(view2.get(), "ui_icon")->GetComponent<UISprite>()->atlas(), atlas.get());
    view2->SetActive(false);
    Ref<UILabel> title = find(view.get(), "ui_title")->GetComponent<UILabel>();
    ASSERT_TRUE(title && title->trueTypeFont());
    Ref<UILabel> glyph = find(view.get(), "ui_glyph")->GetComponent<UILabel>();
    ASSERT_TRUE(glyph && glyph->bitmapFont());
    EXPECT_EQ(glyph->bitmapFont()->atlas.get(), atlas.get());
    Step();

    // The dynamic font from the bundle measures as the same file read from disk.
    Ref<FontFace> disk = FontFace::Load(kFontFile);
    ASSERT_TRUE(disk);
    float advance = 0;
    for (char c : std::string("Shop")) advance += disk->GetGlyph(static_cast<uint32_t>(c), 40)->advance;
    EXPECT_NEAR(title->printedSize().x, advance, 1.0f);

    // Drawn: the red sprite, green glyph pixels inside the title only, the
    // bitmap glyph from the atlas's red square, the blue button over black.
    EXPECT_EQ(At(-300, 0), Color::red());
    EXPECT_EQ(At(-300, 40), Color::black());
    auto green = [](Color c) { return c.g > 0.5f && c.r < 0.1f; };
    EXPECT_GT(CountInRect(200 - 150, -30, 200 + 150, 30, green), 100);
    EXPECT_EQ(CountInRect(200 - 150, 40, 200 + 150, 100, green), 0);
    EXPECT_EQ(At(0, 200), Color::red());
    const Color blue = At(0, -200);
    EXPECT_NEAR(blue.b, 128.0f / 255, 2.0f / 255);
    EXPECT_NEAR(blue.r, 0, 1e-6);
    // The texture widget shows the whole image: its white texel lands where
    // (20, 4) of 32x16 maps into the 64x32 widget at (300, -200).
    EXPECT_EQ(At(300 - 32 + 41, -200 + 16 - 9), Color::white());

    // The button clicks.
    Ref<UIButton> ok = find(view.get(), "ui_ok")->GetComponent<UIButton>();
    ASSERT_TRUE(ok);
    int clicks = 0;
    ok->onClick.Add([&] { ++clicks; });
    MouseTo(0, -200);
    Step();
    engine::Input::InjectMouseButton(0, true);
    Step();
    engine::Input::InjectMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ok->btnKey, "buy");
}

TEST_F(BundleView, ReferencesThatCannotHoldAreRefused) {
    // A texture (id 1), an atlas template over it and a sprite template whose
    // "atlas" names spriteAtlas (0: the atlas template).
    auto bundleWith = [](const std::string& name, int atlasTexture, int spriteAtlas, bool atlasFirst) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        engine::Texture2D t("tex", 2, 2);
        t.SetPixelData(2, 2, engine::TextureFormat::RGBA32, std::vector<uint8_t>(16, 255));
        EXPECT_EQ(w.AddTexture(t), 1);
        const json atlas = {
            {"name", "a"}, {"components", {{{"type", "UIAtlas"}, {"fields", {{"texture", {{"ref", atlasTexture}}}}}}}}};
        const int first = w.NextId(), second = w.NextId();
        const int a = atlasFirst ? first : second, s = atlasFirst ? second : first;
        const json sprite = {
            {"name", "s"},
            {"components",
             {{{"type", "UISprite"}, {"fields", {{"atlas", {{"ref", spriteAtlas ? spriteAtlas : a}}}}}}}}};
        json docs[] = {{{"id", a}, {"kind", "Template"}, {"name", "a"}, {"object", atlas}},
                       {{"id", s}, {"kind", "Template"}, {"name", "s"}, {"object", sprite}}};
        w.AddObject(docs[atlasFirst ? 0 : 1]);
        w.AddObject(docs[atlasFirst ? 1 : 0]);
        w.SetMainAsset(s, engine::AssetKind::Template);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    };
    // A reference to an id the bundle lacks refuses the bundle with one error
    // line; a template may name one listed after it (references are set once
    // every object of the bundle exists).
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(bundleWith("b1", 99, 0, true)));
    EXPECT_EQ(log.Count(engine::LogType::Error, "refers to id 99"), 1) << log.Dump();
    Ref<engine::AssetBundle> b2 = engine::AssetBundle::LoadFromMemory(bundleWith("b2", 1, 0, false));
    ASSERT_TRUE(b2) << log.Dump();
    EXPECT_TRUE(b2->GetMainAsset().As<engine::GameObject>()->GetComponent<UISprite>()->atlas());

    // A reference to the wrong kind (the sprite's atlas naming the texture)
    // refuses the bundle too, naming the field.
    log.Clear();
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(bundleWith("b3", 1, 1, true)));
    EXPECT_EQ(log.Count(engine::LogType::Error, "field 'atlas' of UISprite"), 1) << log.Dump();

    // Outside a bundle build a reference resolves to nothing.
    auto go = engine::GameObject::Create("loose");
    auto sprite = go->AddComponent<UISprite>();
    EXPECT_FALSE(UIAssetImport::SetSpriteField(*sprite, "atlas", json{{"ref", 1}}));
}

TEST_F(BundleView, ConvertedAssetsAreSharedAndReleasedWhenUnused) {
    UIAssetImport::ReleaseUnused();  // what earlier tests left
    auto t = engine::MakeRef<engine::Texture2D>("alpha", 2, 1, engine::TextureFormat::Alpha8);
    t->SetPixelData(2, 1, engine::TextureFormat::Alpha8, {0, 200});
    Ref<PixelTexture> p = UIAssetImport::Pixels(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(UIAssetImport::Pixels(t), p);
    EXPECT_EQ(p->data()[0], 0u);
    EXPECT_EQ(p->data()[1], 0xC8C8C8C8u);  // white at alpha 200, premultiplied

    std::ifstream in(kFontFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto font = engine::MakeRef<engine::Font>("sans", ss.str());
    Ref<FontFace> face = UIAssetImport::Face(font);
    ASSERT_TRUE(face);
    EXPECT_EQ(UIAssetImport::Face(font), face);
    EXPECT_TRUE(face->HasGlyph('A'));
    // Bytes FreeType refuses give no face and one error line.
    EXPECT_FALSE(UIAssetImport::Face(engine::MakeRef<engine::Font>("junk", std::string(64, 'x'))));
    EXPECT_EQ(log.Count(engine::LogType::Error, "junk"), 1);

    EXPECT_EQ(UIAssetImport::ReleaseUnused(), 0u);  // both still held here
    p = nullptr;
    face = nullptr;
    EXPECT_EQ(UIAssetImport::ReleaseUnused(), 2u);
}

namespace {

json SpriteOf(int w, int h) { return {{"type", "UISprite"}, {"fields", {{"width", w}, {"height", h}}}}; }
json RefTo(int id) { return {{"ref", id}}; }

// A view with a slider (its background on its own object, a foreground and
// a thumb below it), a scroll bar over two children and a button tinting a
// child; `slider` holds the slider's fields.
json BarsView(const json& slider) {
    return {
        {"name", "bars"},
        {"children",
         {{{"name", "slider"},
           {"id", 101},
           {"components", {SpriteOf(200, 20), {{"type", "UISlider"}, {"fields", slider}}}},
           {"children",
            {{{"name", "fg"}, {"id", 102}, {"components", {SpriteOf(200, 20)}}}, {{"name", "thumb"}, {"id", 103}}}}},
          {{"name", "scroll"},
           {"components",
            {{{"type", "UIScrollBar"},
              {"fields",
               {{"foregroundWidget", RefTo(105)},
                {"backgroundWidget", RefTo(104)},
                {"barSize", 0.5},
                {"fillDirection", 1}}}}}},
           {"children",
            {{{"name", "track"}, {"id", 104}, {"components", {SpriteOf(100, 10)}}},
             {{"name", "handle"}, {"id", 105}, {"components", {SpriteOf(10, 10)}}}}}},
          {{"name", "button"},
           {"components",
            {{{"type", "UIButton"},
              {"fields", {{"tweenTarget", RefTo(106)}, {"hover", "#FF0000FF"}, {"btnKey", "go"}}}}}},
           {"children", {{{"name", "face"}, {"id", 106}, {"components", {SpriteOf(50, 50)}}}}}}}}};
}

const json kSliderFields = {
    {"foregroundWidget", RefTo(102)}, {"backgroundWidget", RefTo(101)}, {"thumb", RefTo(103)}, {"value", 0.25}};

// The view as the main template of a bundle, beside a texture (id 1) and
// another template (id 2).
std::string BarsBundle(const json& slider) {
    engine::BundleWriter w("bars", engine::BundleKind::Asset);
    engine::Texture2D t("tex", 2, 2);
    t.SetPixelData(2, 2, engine::TextureFormat::RGBA32, std::vector<uint8_t>(16, 255));
    EXPECT_EQ(w.AddTexture(t), 1);
    EXPECT_EQ(w.AddTemplate("other", {{"name", "other"}, {"components", {SpriteOf(10, 10)}}}), 2);
    w.SetMainAsset(w.AddTemplate("bars", BarsView(slider)), engine::AssetKind::Template);
    std::string bytes, error;
    EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
    return bytes;
}

template <typename T>
Ref<T> Below(engine::GameObject* root, const char* path) {
    engine::Transform* t = root->GetTransform()->Find(path);
    return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

TEST_F(BundleView, BarsAndButtonsNameTheirWidgetsByReferenceAndCopiesDriveTheirOwn) {
    Ref<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromMemory(BarsBundle(kSliderFields));
    ASSERT_TRUE(bundle) << log.Dump();
    Ref<engine::GameObject> templ = bundle->GetMainAsset().As<engine::GameObject>();
    ASSERT_TRUE(templ);
    Ref<UISlider> ts = Below<UISlider>(templ.get(), "slider");
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->foregroundWidget, Below<UIWidget>(templ.get(), "slider/fg"));
    EXPECT_EQ(ts->backgroundWidget, Below<UIWidget>(templ.get(), "slider"));
    EXPECT_EQ(ts->thumb.get(), templ->GetTransform()->Find("slider/thumb"));
    EXPECT_FLOAT_EQ(ts->value(), 0.25f);

    // Each copy (of the template, then of a copy) drives its own widgets.
    Ref<engine::GameObject> first = engine::GameObject::Instantiate(templ.get(), panelGo->GetTransform());
    Ref<engine::GameObject> second = engine::GameObject::Instantiate(first.get(), panelGo->GetTransform());
    Step();
    for (engine::GameObject* copy : {first.get(), second.get()}) {
        SCOPED_TRACE(copy == first.get() ? "copy of the template" : "copy of a copy");
        Ref<UISlider> s = Below<UISlider>(copy, "slider");
        ASSERT_TRUE(s && s->foregroundWidget && s->backgroundWidget && s->thumb);
        EXPECT_EQ(s->foregroundWidget, Below<UIWidget>(copy, "slider/fg"));
        EXPECT_EQ(s->backgroundWidget, Below<UIWidget>(copy, "slider"));
        EXPECT_EQ(s->thumb.get(), copy->GetTransform()->Find("slider/thumb"));
        // Started: the foreground shows a quarter, the thumb sits a quarter along.
        EXPECT_EQ(s->foregroundWidget->width(), 50);
        const engine::Vector3 centre = s->GetTransform()->GetPosition();
        const float unit = s->backgroundWidget->worldCorners()[2].x - s->backgroundWidget->worldCorners()[0].x;
        EXPECT_NEAR(s->thumb->GetPosition().x, centre.x - unit / 4, 1e-4f);
        EXPECT_NEAR(s->thumb->GetPosition().y, centre.y, 1e-4f);

        Ref<UIScrollBar> bar = Below<UIScrollBar>(copy, "scroll");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->foregroundWidget, Below<UIWidget>(copy, "scroll/handle"));
        EXPECT_EQ(bar->backgroundWidget, Below<UIWidget>(copy, "scroll/track"));
        EXPECT_FLOAT_EQ(bar->barSize(), 0.5f);
        EXPECT_EQ(bar->fillDirection, UIProgressBar::FillDirection::RightToLeft);

        Ref<UIButton> b = Below<UIButton>(copy, "button");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->tweenTarget.get(), copy->GetTransform()->Find("button/face")->GetGameObject());
        EXPECT_EQ(b->btnKey, "go");
    }
    Below<UISlider>(first.get(), "slider")->SetValue(1);
    Below<UIScrollBar>(first.get(), "scroll")->SetBarSize(0.2f);
    Below<UIButton>(first.get(), "button")->GetGameObject()->SendMessage("OnHover", true);
    EXPECT_EQ(Below<UIWidget>(first.get(), "slider/fg")->width(), 200);
    EXPECT_EQ(Below<UIWidget>(first.get(), "scroll/handle")->width(), 20);
    EXPECT_EQ(Below<UIWidget>(first.get(), "button/face")->color(), Color::red());
    // The other copy and the template are untouched.
    for (engine::GameObject* other : {second.get(), templ.get()}) {
        SCOPED_TRACE(other == templ.get() ? "template" : "other copy");
        EXPECT_EQ(Below<UIWidget>(other, "slider/fg")->width(), other == templ.get() ? 200 : 50);
        EXPECT_EQ(Below<UIWidget>(other, "scroll/handle")->width(), other == templ.get() ? 10 : 50);
        EXPECT_EQ(Below<UIWidget>(other, "button/face")->color(), Color::white());
    }
}

TEST_F(BundleView, BarWidgetReferencesOutsideTheBarsOwnTreeOrWithoutAWidgetAreRefused) {
    struct Case {
        const char* what;
        const char* field;
        int id;
    } cases[] = {{"an object without a widget", "foregroundWidget", 103},
                 {"another template", "backgroundWidget", 2},
                 {"a texture", "foregroundWidget", 1},
                 {"a thumb in another template", "thumb", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        json fields = kSliderFields;
        fields[c.field] = RefTo(c.id);
        EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(BarsBundle(fields)));
        EXPECT_EQ(log.Count(engine::LogType::Error, std::string("field '") + c.field + "' of UISlider"), 1)
            << log.Dump();
    }
}
