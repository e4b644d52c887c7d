// The play helpers, event hooks and button helpers through their script
// exports: fields reach the members, Lua functions join the lists.

#include "toolkit/ToolkitScriptFixture.h"
#include "toolkit/input/UIClickSound.h"
#include "toolkit/input/UIEventHooks.h"
#include "toolkit/input/UIKeyTrigger.h"
#include "toolkit/tweens/UIPressScale.h"
#include "toolkit/tweens/UITweenTrigger.h"

using support::ToolkitFixture;
using namespace toolkit;

// Starts a script server with the camera and helper classes exported, then lets Lua do what C++
// callers would: set fields, add functions to event lists and send notifications. Bind gives a
// component a Lua global name and Run hands back a chunk's result, or its error, as text, so a
// check compares either that text or the C++ member. Lua globals such as n and dx outlive the Run
// call that made them, and later steps count on that.
class HelperExport : public support::ToolkitScriptFixture {
protected:
    void SetUp() override {
        ToolkitScriptFixture::SetUp();
        script::BindList list;
        TOOLKIT_EXPORT(UICamera);
        TOOLKIT_EXPORT(UITweenTrigger);
        TOOLKIT_EXPORT(UIEventHooks);
        TOOLKIT_EXPORT(UIPressMotion);
        TOOLKIT_EXPORT(UIPressScale);
        TOOLKIT_EXPORT(UIClickSound);
        TOOLKIT_EXPORT(UIKeyTrigger);
        StartScripts(list);
    }
    void TearDown() override {
        server.reset();
        // The volume is a static member, so the 0.25 written by the script would otherwise carry
        // over into later tests of the same process.
        UIClickSound::soundVolume = 1;
        ToolkitScriptFixture::TearDown();
    }
};

TEST_F(HelperExport, ScriptsSetTheHelpersAndJoinTheirLists) {
    auto w = Add("b", 0, 0, 100, 100, 1);
    engine::GameObject* go = w->GetGameObject();
    Bind("hooks", go->AddComponent<UIEventHooks>());
    Bind("scale", go->AddComponent<UIPressScale>());
    Bind("key", go->AddComponent<UIKeyTrigger>());
    auto trigger = go->AddComponent<UITweenTrigger>();
    Bind("trigger", trigger);
    Bind("go", engine::Ref<engine::GameObject>(go));
    EXPECT_EQ(Run("n = 0 hooks:Add('onClick', function() n = n + 1 end) "
                  "hooks:Add('onDrag', function() dx = UIEventHooks.current.lastDelta.x end) "
                  "trigger:AddFinished(function() done = true end) "
                  "scale.duration = 0.5 key.keyCode = 32 trigger.playDirection = -1 trigger.tweenGroup = 3 "
                  "UIClickSound.soundVolume = 0.25 "
                  "UICamera.Notify(go, 'OnClick') return n"),
              "1");
    // The drag handler takes no arguments and reads the delta through UIEventHooks.current, so dx
    // becomes 7 from this (7, 0).
    UICamera::Notify(go, "OnDrag", engine::Vector2(7, 0));
    EXPECT_EQ(Run("return dx"), "7");
    EXPECT_FLOAT_EQ(go->GetComponent<UIPressScale>()->duration, 0.5f);
    EXPECT_EQ(go->GetComponent<UIKeyTrigger>()->keyCode, engine::KeyCode::Space);
    EXPECT_EQ(trigger->playDirection, PlayDirection::Reverse);
    EXPECT_EQ(trigger->tweenGroup, 3);
    EXPECT_FLOAT_EQ(UIClickSound::soundVolume, 0.25f);
    EXPECT_EQ(trigger->onFinished.size(), 1u);
    EXPECT_NE(Run("hooks:Add('onNothing', function() end)").find("no list named 'onNothing'"), std::string::npos);
    // n stays at the 1 left by the first chunk; with the function still in the list, this second
    // click would make it 2.
    EXPECT_EQ(Run("hooks:Clear('onClick') UICamera.Notify(go, 'OnClick') return n"), "1");
}
