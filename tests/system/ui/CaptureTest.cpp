// The screen capture backdrop: its size read from the backdrop widget, the
// captured picture's pixels (rendered by the toolkit, flipped and blurred in
// software), the shader's material and the view-name tool.

#include "UIFixture.h"
#include "engine/Screen.h"
#include "system/ui/capture/CScreenTool.h"
#include "system/ui/capture/CViewNameTool.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using engine::Ref;

namespace {

// Renders a small known scene and checks what the capture tool makes of it. SetUp shrinks the
// screen to 128x72, makes the UI camera the main camera and puts a red band above a blue one, so
// the colour of each row can be predicted. MainView adds the backdrop widget and PutShader the
// shader bundle; tests call them as needed, since the lack of either is a case of its own. The
// tool is a shared singleton, reset before and after each test, and a ScreenShots request is
// carried out only when a Frame follows.
class Capture : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The tool remembers the size it read and counts its captures, so an instance left by an
        // earlier test would break the checks that both start at 0.
        CScreenTool::_instance.reset();
        engine::Screen::SetResolution(128, 72, false);
        BuildWith();
        // The main camera sees the UI here, drawing it over black.
        engine::Camera* uiCam =
            root->GetTransform()->Find("Camera")->GetGameObject()->GetComponent<engine::Camera>().get();
        uiCam->SetClearFlags(engine::CameraClearFlags::SolidColor);
        uiCam->SetBackgroundColor(Color::black());
        CCamera::getInstance()->mainCamera = Ref<engine::Camera>(uiCam);
        panelGo = toolkit::UIKit::AddChild(Container("Container_Game")->GetGameObject());
        panelGo->AddComponent<toolkit::UIPanel>();
        // Each band is 360 high and centred 180 from the middle, so red covers y 0 to 360 and blue
        // -360 to 0. They meet at half height, which is between rows 35 and 36 of a 72-row
        // picture.
        Band("top", 180, Color::red());
        Band("bottom", -180, Color::blue());
    }
    void TearDown() override {
        CScreenTool::_instance.reset();
        UIFixture::TearDown();
    }
    void Band(const char* name, float y, Color c) {
        auto tex = toolkit::PixelTexture::Create(name, 1, 1);
        // White times the widget's tint is the tint itself, so one texel stretched over the widget
        // gives a flat band of colour c.
        tex->Fill(Color::white());
        auto w = toolkit::UIKit::AddWidget<toolkit::UITexture>(panelGo.get(), 1);
        w->GetGameObject()->SetName(name);
        w->SetMainTexture(tex);
        w->SetDimensions(2000, 360);
        w->SetColor(c);
        w->GetTransform()->SetLocalPosition({0, y, 0});
    }
    // The main view with its backdrop widget, registered as a load would.
    Ref<toolkit::UITexture> MainView() {
        auto view = toolkit::UIKit::AddChild(Container("Container_Main")->GetGameObject());
        view->SetName("ui_MainUI");
        view->AddComponent<toolkit::UIPanel>();
        auto w = toolkit::UIKit::AddWidget<toolkit::UITexture>(view.get(), 0);
        w->GetGameObject()->SetName("ui_screenGO");
        w->SetDimensions(960, 720);
        // Keyed by view name, then by object name within the view. The view's own object is listed
        // under its own name as well.
        ui().m_uiPools["ui_MainUI"] = {{"ui_MainUI", view},
                                       {"ui_screenGO", Ref<engine::GameObject>(w->GetGameObject())}};
        return w;
    }
    void PutShader() {
        engine::BundleWriter w("FlipAndBlur", engine::BundleKind::Asset);
        const int id = w.NextId();
        w.AddObject({{"id", id}, {"kind", "Shader"}, {"name", "FlipAndBlur"}});
        w.SetMainAsset(id, engine::AssetKind::Shader);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        const std::string path = CLoader::CLoaderPath::GetABPathPersis() + "FlipAndBlur.ab";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static void ExpectNear(Color a, Color b) {
        // 0.01 is about two and a half steps of an 8-bit channel (1/255 is 0.0039): enough for
        // rounding, far too little for a mix of the two bands.
        EXPECT_NEAR(a.r, b.r, 0.01f);
        EXPECT_NEAR(a.g, b.g, 0.01f);
        EXPECT_NEAR(a.b, b.b, 0.01f);
        EXPECT_NEAR(a.a, b.a, 0.01f);
    }
    Ref<engine::GameObject> panelGo;
};

TEST_F(Capture, SizeIsReadOnceFromTheBackdropAndAgainAfterAResize) {
    CScreenTool& tool = *CScreenTool::GetInstance();
    EXPECT_EQ(tool.realScreenWidth(), 0);
    auto w = MainView();
    // The 0 returned before the widget existed was not kept as the size; the tool looked again.
    EXPECT_EQ(tool.realScreenWidth(), 960);
    EXPECT_EQ(tool.realScreenHeight(), 720);
    w->SetDimensions(100, 100);
    // The widget is 100 wide by now, but the size read earlier still stands. The change of
    // resolution below is what makes the tool read the widget again.
    EXPECT_EQ(tool.realScreenWidth(), 960);
    engine::Screen::SetResolution(256, 144, false);
    EXPECT_EQ(tool.realScreenWidth(), 100);
}

TEST_F(Capture, PictureIsTheRenderedScreenFlippedBackAndBlurred) {
    auto backdrop = MainView();
    PutShader();
    CScreenTool& tool = *CScreenTool::GetInstance();
    tool.ScreenShots();
    EXPECT_EQ(tool.captures(), 0);  // read once the frame has been drawn
    Frame();
    ASSERT_EQ(tool.captures(), 1);
    {
        // The raw pointer stays inside this block because the second capture below replaces the
        // texture it points to.
        toolkit::PixelTexture* t = backdrop->mainTexture();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->width(), 128);
        ASSERT_EQ(t->height(), 72);
        // Rows as the camera's own target holds them: blue at the bottom rows.
        ExpectNear(t->GetPixel(5, 2), Color::blue());
        ExpectNear(t->GetPixel(120, 30), Color::blue());
        ExpectNear(t->GetPixel(64, 40), Color::red());
        ExpectNear(t->GetPixel(0, 71), Color::red());
        // Across the edge the 3x3 mean is mixed in.
        const Color edge = t->GetPixel(64, 35);
        // Row 35 is the topmost blue row, so its 3x3 window takes two blue rows and one red: a
        // mean of about 0.33 red and 0.67 blue. The bounds sit below both, yet an unblurred row
        // would have no red at all.
        EXPECT_GT(edge.r, 0.2f);
        EXPECT_GT(edge.b, 0.4f);
    }
    ASSERT_TRUE(tool.material());
    EXPECT_EQ(tool.material()->GetFloat("_FlipMode"), 2.0f);
    EXPECT_FLOAT_EQ(tool.material()->GetFloat("_BlurSize"), 0.998f);
    // The picture is 128 wide, but showing it leaves the widget's own size alone.
    EXPECT_EQ(backdrop->width(), 960);
    // A second capture replaces the texture and material; the first ones
    // are held by nothing here.
    engine::Object* firstTexture = tool.texture().get();
    engine::Ref<engine::Material> firstMaterial = tool.material();
    tool.ScreenShots();
    Frame();
    EXPECT_NE(tool.texture().get(), firstTexture);
    EXPECT_NE(tool.material(), firstMaterial);
    // Reset drops the picture and keeps the material.
    tool.ResetTexture();
    EXPECT_EQ(backdrop->mainTexture(), nullptr);
    EXPECT_NE(backdrop->material(), nullptr);
}

TEST_F(Capture, MissingShaderOrBackdrop) {
    CScreenTool& tool = *CScreenTool::GetInstance();
    tool.ScreenShots();
    Frame();
    EXPECT_EQ(tool.captures(), 1);  // nothing to show it on
    auto backdrop = MainView();
    log.Clear();
    // The backdrop exists now but PutShader was not called: the failure is logged, no material is
    // made, and the picture is shown all the same.
    tool.ScreenShots();
    Frame();
    EXPECT_TRUE(log.Contains("翻转模糊材质加载失败"));
    EXPECT_FALSE(tool.material());
    ASSERT_TRUE(backdrop->mainTexture());
    EXPECT_EQ(backdrop->mainTexture()->height(), 72);
}

TEST_F(Capture, ViewNameToolNumbersMatchesAndLaterPatternsSeeEarlierNames) {
    auto top = engine::GameObject::Create("view");
    for (const char* n : {"item", "item", "icon", "item"}) toolkit::UIKit::AddChild(top.get())->SetName(n);
    auto tool = top->AddComponent<CViewNameTool>();
    log.Clear();
    tool->rename();
    EXPECT_TRUE(log.Contains("Please input the Match Name and Format Name first!"));
    // The patterns run in order over all children. The three "item" become "cell", without a
    // number as that format has no "#"; "icon" becomes "ui_icon_3"; the last pattern then finds
    // the three "cell" and makes them ui_cell_3, 4 and 5. Numbering starts over at startIndex for
    // each pattern and counts matches, not child positions.
    tool->matchName = {"item", "icon", "cell"};
    tool->formatName = {"cell", "ui_icon_#", "ui_cell_#"};
    tool->startIndex = 3;
    tool->rename();
    std::vector<std::string> names;
    for (int i = 0; i < top->GetTransform()->GetChildCount(); ++i)
        names.push_back(top->GetTransform()->GetChild(i)->GetGameObject()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"ui_cell_3", "ui_cell_4", "ui_icon_3", "ui_cell_5"}));
    tool->formatName.pop_back();
    tool->rename();  // lists of different lengths: no change
    EXPECT_EQ(top->GetTransform()->GetChild(0)->GetGameObject()->GetName(), "ui_cell_3");
}

}  // namespace
