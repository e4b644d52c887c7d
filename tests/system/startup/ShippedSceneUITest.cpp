// The shipped first scenes carry what a UI needs (a view root that scales UI
// units to the screen, a UI camera that hit-tests presses): the demo's own
// scripts open its view on the demo scene, and a press injected at the
// button's place on the screen is the click the scripts answer.

#include <fstream>
#include <iterator>

#include "system/startup/StartupFixture.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIButton.h"

namespace {

using namespace startuptest;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShippedSceneUI : public StartupFixture {
protected:
    // A press and release of the left button at a screen pixel, with the
    // frames the UI camera and the late-frame delivery need.
    void Click(float x, float y) {
        engine::Input::InjectMousePosition({x, y, 0});
        engine::Input::InjectMouseButton(0, true);
        Step(1);
        engine::Input::InjectMouseButton(0, false);
        Step(2);
    }
};

TEST_F(ShippedSceneUI, DemoSceneShowsItsViewAndItsButtonAnswersAPress) {
    Ship({{"packgeType", 1}});
    const fs::path demo = fs::path(GAME_SOURCE_DIR) / "demo";
    for (const char* script : {"main.lua", "demo/views.lua", "demo/events.lua"})
        resources.Write(std::string("luaScript/") + script, ReadFile(demo / "luaScript" / script));
    const fs::path bundles = CLoader::CLoaderPath::GetABPathPersis();
    fs::create_directories(bundles);
    for (const char* name : {"ui_demo", "ui_atlas_demo", "ui_atlas_demo_tex"})
        fs::copy_file(fs::path(GAME_BUNDLES_DIR) / (std::string(name) + ".ab"), bundles / (std::string(name) + ".ab"),
                      fs::copy_options::overwrite_existing);

    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("[demo] view shown: ui_demo"); })) << log.Dump();
    CMonUIManager* ui = CMonUIManager::getInstance().get();
    engine::Ref<engine::GameObject> title = ui->getGameObject("ui_demo_title", "ui_demo");
    ASSERT_TRUE(title);
    auto label = title->GetComponent<toolkit::UILabel>();
    ASSERT_TRUE(label);

    // On a 1280x720 screen one UI unit is one pixel and the origin is the
    // centre: the button (200x60 at 0,-40) covers pixels 540-740 by 290-350.
    Click(640, 320);
    EXPECT_TRUE(log.Contains("[demo] button clicked 1 times")) << log.Dump();
    EXPECT_EQ(label->text(), "clicked 1 (ok)");
    Click(735, 345);  // inside, near its corner
    EXPECT_EQ(label->text(), "clicked 2 (ok)");
    Click(640, 200);  // below it: nothing
    Click(750, 320);  // beside it
    EXPECT_EQ(label->text(), "clicked 2 (ok)");
}

// The first game's scene (the README's) has the same UI set-up: a button put
// under its main container is hit where its UI units say.
TEST_F(ShippedSceneUI, FirstGameSceneHitTestsAWidgetUnderItsContainer) {
    engine::SceneManager::SetScenesRoot(std::string(GAME_SOURCE_DIR) + "/examples/first-game/scenes");
    Ship({{"packgeType", 1}});
    resources.Write("luaScript/main.lua", R"(
function main() DB.Log("[test] main") end
function HandleEvent(id, arg) DB.Log("[test] event " .. tostring(id) .. " " .. tostring(arg.m_strTargetKey)) end
)");
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(StepUntilReal([&] { return Mains() >= 1; })) << log.Dump();
    engine::Ref<engine::GameObject> container = engine::GameObject::Find("Container_Main");
    ASSERT_TRUE(container);
    auto widget = toolkit::UIKit::AddWidget<toolkit::UIWidget>(container.get(), 1);
    widget->GetTransform()->SetLocalPosition({300, 200, 0});
    widget->SetDimensions(100, 50);
    widget->GetGameObject()->AddComponent<toolkit::UIHitBox>();
    auto button = widget->GetGameObject()->AddComponent<toolkit::UIButton>();
    button->eventID = "PRESSED";
    button->btnKey = "go";
    Step(1);
    Click(940 + 45, 560 - 20);
    EXPECT_TRUE(log.Contains("[test] event PRESSED go")) << log.Dump();
    log.Clear();
    Click(940 - 60, 560);  // just left of it
    EXPECT_FALSE(log.Contains("[test] event PRESSED"));
}

}  // namespace
