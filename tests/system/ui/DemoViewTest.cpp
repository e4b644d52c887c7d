// The demo's view, packed by the build from its sources, shown by the demo's
// own view script through the view manager; a click injected through the UI
// camera reaches the script's HandleEvent, which answers on the view.

#include "UIFixture.h"
#include "system/ui/CUIAssetHost.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"

namespace {

// Runs the demo from its packed bundles to a visible answer on a label. The bundles are copied to
// the persistent bundle folder, the asset host installed and the view script written before
// BuildWith, because the main script calls views.Show() as soon as it runs. Loading then takes a
// number of frames, so the test waits for the button and later for the atlas. Each injected click
// is checked twice: in the recorded events and in the title's text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoView : public uitest::UIFixture {};

TEST_F(DemoView, ClickOnTheBundledViewReachesTheScriptsAndIsAnswered) {
    for (const char* name : {"ui_demo", "ui_atlas_demo", "ui_atlas_demo_tex"}) {
        const std::string bundle = ReadFile(std::string(GAME_BUNDLES_DIR) + "/" + name + ".ab");
        // A file that cannot be opened reads as an empty string, so this stops the test with the
        // name of the bundle that was not built.
        ASSERT_FALSE(bundle.empty()) << name;
        const std::string local = CLoader::CLoaderPath::GetABPathPersis() + name + ".ab";
        std::filesystem::create_directories(std::filesystem::path(local).parent_path());
        std::ofstream(local, std::ios::binary | std::ios::trunc) << bundle;
    }
    // Install returns the host it replaces, which is kept so that the end of the test can put it
    // back.
    const auto* previousAssets = toolkit::UIAssetHost::Install(&CUIAssetHost::Instance());
    const std::string views = ReadFile(std::string(GAME_SOURCE_DIR) + "/demo/luaScript/demo/views.lua");
    ASSERT_FALSE(views.empty());
    WriteScript("demo.views", views);
    // The fixture's HandleEvent is kept as record and called first, so Events() still sees each
    // event before the demo's own handler answers it.
    BuildWith(R"(
local views = require("demo.views")
local record = HandleEvent
function HandleEvent(id, d)
  record(id, d)
  views.Handle(id, d)
end
function main() end
views.Show()
)");
    ASSERT_TRUE(FramesUntil([&] { return ui().getGameObject("ui_demo_btn", "ui_demo") != nullptr; }));
    EXPECT_EQ(Events(), "DEMO_SHOWN||ui_demo|ui_demo");
    auto view = ui().getGameObject("ui_demo", "");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetTransform()->GetParent(), Container("Container_Main"));
    engine::Ref<toolkit::UILabel> title =
        ui().getGameObject("ui_demo_title", "ui_demo")->GetComponent<toolkit::UILabel>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Press the button");
    // The icon's atlas is loaded by name when the sprite starts.
    engine::Ref<toolkit::UISprite> icon =
        ui().getGameObject("ui_demo_icon", "ui_demo")->GetComponent<toolkit::UISprite>();
    ASSERT_TRUE(icon);
    ASSERT_TRUE(FramesUntil([&] { return icon->atlas() != nullptr; }));
    EXPECT_TRUE(icon->isValid());
    ASSERT_TRUE(icon->atlas()->texture());
    EXPECT_EQ(icon->atlas()->texture()->width(), 16);

    // The second round shows that the view still answers after its first change, with the script's
    // count going from 1 to 2. Events() hands over only what came since its last call, so each
    // round sees a single click.
    for (int i = 1; i <= 2; ++i) {
        engine::Input::InjectMousePosition({640, 320, 0});
        engine::Input::InjectMouseButton(0, true);
        Frame();
        engine::Input::InjectMouseButton(0, false);
        Frame();
        Frame();
        EXPECT_EQ(Events(), "DEMO_CLICK|ok|ui_demo_btn|ui_demo_btn");
        EXPECT_EQ(title->text(), "clicked " + std::to_string(i) + " (ok)");
    }
    // A press beside the button is no click.
    engine::Input::InjectMousePosition({640, 120, 0});
    engine::Input::InjectMouseButton(0, true);
    Frame();
    engine::Input::InjectMouseButton(0, false);
    Frame();
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(title->text(), "clicked 2 (ok)");
    toolkit::UIAssetHost::Install(const_cast<toolkit::UIAssetHost*>(previousAssets));
}

}  // namespace
