// The debug panels through the recording GUI: the device panels' rows and
// their refresh on each platform (switching themselves off elsewhere), the
// toast button, and the boss-portrait readout with its buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/DeviceFacts.h"
#include "engine/ImmediateGui.h"
#include "engine/Quaternion.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "system/platform/PlatformFixture.h"
#include "system/tools/AndroidUtilGUI.h"
#include "system/tools/BossTransformSetting.h"
#include "system/tools/ToolAvatarEditor.h"
#include "system/tools/iosUtilGUI.h"

using engine::ImmediateGui;
using engine::Ref;
using engine::RuntimePlatform;
using Op = ImmediateGui::Op;

namespace {

// The panels are checked through the calls that ImmediateGui recorded, so a test has to step a
// frame before it looks. Labels() leaves out buttons and layout calls, and StepToFrame() does
// nothing once the count has reached its target.
class DebugPanelTest : public platformtest::PlatformFixture {
protected:
    // The texts of the last pass's labels, in order.
    static std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const auto& c : ImmediateGui::Calls())
            if (c.op == Op::Label) out.push_back(c.text);
        return out;
    }
    // Runs frames until the frame count is `n`.
    void StepToFrame(int n) {
        while (engine::Time::GetFrameCount() < n) Step();
    }
};

TEST_F(DebugPanelTest, EachDevicePanelSwitchesOffOffItsPlatform) {
    // The flags say which panel stays enabled. Both Windows platforms expect neither, so the
    // editor gets no special treatment.
    struct Case {
        RuntimePlatform platform;
        bool android, ios;
    } cases[] = {{RuntimePlatform::Android, true, false},
                 {RuntimePlatform::IPhonePlayer, false, true},
                 {RuntimePlatform::WindowsPlayer, false, false},
                 {RuntimePlatform::WindowsEditor, false, false}};
    for (const Case& c : cases) {
        // The lookups below search by text alone, so a panel left from the case before would be
        // found by mistake.
        Fresh();
        // Set before the panels are added, since they decide by the platform whether to stay on.
        engine::Application::SetPlatform(c.platform);
        auto android = engine::GameObject::Create("a")->AddComponent<AndroidUtilGUI>();
        auto ios = engine::GameObject::Create("i")->AddComponent<iosUtilGUI>();
        Step(2);
        EXPECT_EQ(android->IsActiveAndEnabled(), c.android) << int(c.platform);
        EXPECT_EQ(ios->IsActiveAndEnabled(), c.ios) << int(c.platform);
        EXPECT_EQ(ImmediateGui::Find(Op::Label, "Android提供====================") != nullptr, c.android);
        EXPECT_EQ(ImmediateGui::Find(Op::Label, "IOS提供====================") != nullptr, c.ios);
        // The toast button belongs to the Android panel alone, so it follows that flag even on
        // iOS.
        EXPECT_EQ(ImmediateGui::Find(Op::Button, "测试冒泡提示") != nullptr, c.android);
    }
}

TEST_F(DebugPanelTest, AndroidRowsAreEmptyUntilTheSixtiethFrameThenFilled) {
    // A level and its scale: 30 of 50 is shown as 60, a percentage.
    bridge.battery = {30, 50};
    // In bytes: 3 << 20 is 3145728, shown as 3M.
    bridge.availableMemory = 3 << 20;
    bridge.processes = {{bridge.packageName, 9, 512}};  // KiB
    // The total is read from this file and divided by 1024: 2048 kB becomes 2M.
    bridge.memInfoPath = writable.Write("meminfo", "MemTotal: 2048 kB\n");
    engine::DeviceFacts::SetDeviceUniqueIdentifier("uid-9");
    engine::DeviceFacts::SetDeviceModel("Model 9");
    engine::DeviceFacts::SetDeviceName("nine");
    engine::DeviceFacts::SetOperatingSystem("Android 14");
    engine::DeviceFacts::SetSystemMemorySize(4096);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    auto panel = engine::GameObject::Create("a")->AddComponent<AndroidUtilGUI>();
    // One frame short of the first refresh: each row is already drawn, but only with its caption.
    StepToFrame(59);
    const std::vector<std::string> empty = {"Android提供====================",
                                            "电池比例：",
                                            "可用内存：",
                                            "占用内存：",
                                            "总内存：",
                                            DevicePanelGUI::kEngineHeader,
                                            "设备UID：",
                                            "设备型号：",
                                            "设备名称：",
                                            "设备类型：",
                                            "操作系统：",
                                            "设备内存：",
                                            "网络状态："};
    EXPECT_EQ(Labels(), empty);
    Step();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Android提供====================", "电池比例：60", "可用内存：3M",
                                                  "占用内存：512K", "总内存：2M", DevicePanelGUI::kEngineHeader,
                                                  "设备UID：uid-9", "设备型号：Model 9", "设备名称：nine",
                                                  "设备类型：Handheld", "操作系统：Android 14", "设备内存：4096M",
                                                  "网络状态：ReachableViaCarrierDataNetwork"}));
    // Laid out top to bottom: a 100-pixel space, the header, the button, then rows 25 high.
    const ImmediateGui::Call* button = ImmediateGui::Find(Op::Button, "测试冒泡提示");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->rect.y, 100 + 21);
    EXPECT_EQ(button->rect.width, 200);
    EXPECT_EQ(button->rect.height, 50);
    const ImmediateGui::Call* battery = ImmediateGui::Find(Op::Label, "电池比例：60");
    // The button's 121 plus its height of 50.
    EXPECT_EQ(battery->rect.y, 171);
    EXPECT_EQ(battery->rect.height, 25);
    // Four rows of 25 follow the button, then a gap of 20: 171 + 100 + 20 = 291.
    EXPECT_EQ(ImmediateGui::Find(Op::Label, DevicePanelGUI::kEngineHeader)->rect.y, 171 + 4 * 25 + 20);
    // The values change only on the next multiple of 60.
    bridge.battery = {10, 100};
    // The new reading, 10 of 100, is already in the bridge here, yet the row must keep 60 until
    // frame 120.
    StepToFrame(119);
    EXPECT_TRUE(ImmediateGui::Find(Op::Label, "电池比例：60"));
    Step();
    EXPECT_TRUE(ImmediateGui::Find(Op::Label, "电池比例：10"));

    // The press is answered in the pass that the next Step() runs, so the toast can only be
    // checked after it.
    ImmediateGui::Press("测试冒泡提示");
    Step();
    ASSERT_EQ(bridge.Toasts().size(), 1u);
    EXPECT_EQ(bridge.Toasts()[0].text, "这是一条短类型的冒泡提示");
    EXPECT_TRUE(panel->IsActiveAndEnabled());
}

TEST_F(DebugPanelTest, IphoneRowsComeFromTheIosServices) {
    engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    engine::DeviceFacts::SetSystemMemorySize(3);
    auto panel = engine::GameObject::Create("i")->AddComponent<iosUtilGUI>();
    StepToFrame(60);
    // The test feeds in no battery or memory total, so these rows show zero, the total with the
    // plain byte unit.
    EXPECT_EQ(panel->mBattery, "0");
    EXPECT_EQ(panel->mMemTol, "0B");
    // The system memory size is already in megabytes, so 3 only gains its suffix, as 4096 does on
    // Android.
    EXPECT_EQ(panel->mDeviceMemSize, "3M");
    EXPECT_EQ(panel->mDeviceNet, "ReachableViaLocalAreaNetwork");
    EXPECT_FALSE(ImmediateGui::Find(Op::Button, "测试冒泡提示"));
}

// Builds the boss view's object tree in two stages, so a test can run the panel before the view
// exists. Build() has to come first, then OpenBossView(), then Portrait(). Out of order nothing
// fails at once: Child() takes a null parent as a request for a root object, so a portrait made
// too early would simply hang outside the tree.
class BossPanelTest : public DebugPanelTest {
protected:
    Ref<engine::GameObject> Child(engine::GameObject* parent, const std::string& name) {
        Ref<engine::GameObject> go = engine::GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent->GetTransform());
        return go;
    }
    // "UI Root/Container_Main/ui_JZ_BOSS/container/<type>/avatarModel[/ui_avatar]".
    Ref<engine::GameObject> Portrait(const std::string& type, bool active) {
        Ref<engine::GameObject> model = Child(Child(container.get(), type).get(), "avatarModel");
        // Only the model is switched; the type object above it stays as it was created.
        model->SetActive(active);
        return model;
    }
    void Build() {
        auto root = Child(nullptr, "UI Root");
        main = Child(root.get(), "Container_Main");
    }
    void OpenBossView() { container = Child(Child(main.get(), "ui_JZ_BOSS").get(), "container"); }
    Ref<engine::GameObject> main, container;
};

// Covers the panel without a view, the choice of portrait, the scale buttons, and a scale changed
// from outside. The order matters, as each part starts from the scale the one before left.
TEST_F(BossPanelTest, ReadsTheActivePortraitAndItsButtonsScaleIt) {
    engine::Screen::SetResolution(1000, 500, false);
    Build();
    auto setting = engine::GameObject::Create("setting")->AddComponent<BossTransformSetting>();
    Step(3);
    // With the main container present but no boss view, the panel stays open and keeps its main
    // transform, yet draws nothing.
    EXPECT_TRUE(setting->IsOpen);
    EXPECT_TRUE(setting->MainTrans);
    EXPECT_FALSE(setting->BossUI);
    EXPECT_TRUE(ImmediateGui::Calls().empty());
    // The view opens later: the first active portrait in type order is read.
    OpenBossView();
    // Inactive, so it is passed over. The field portrait is taken next, and the private one,
    // though active as well, comes too late in the order to count.
    Portrait("ui_boss_online", false);
    auto field = Portrait("ui_boss_field", true);
    field->GetTransform()->SetLocalScale({1, 1, 1});
    auto avatar = Child(field.get(), "ui_avatar");
    avatar->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    Portrait("ui_boss_private", true);
    Step();
    // Five entries although only three portraits were made, so the list does not shrink when a
    // type has no object.
    ASSERT_EQ(setting->BossParents.size(), 5u);
    // Two objects feed the readout: the scale comes from avatarModel itself, the rotation from its
    // ui_avatar child, here turned by 90 degrees about Y.
    EXPECT_EQ(setting->BossTrans.get(), field->GetTransform());
    EXPECT_FLOAT_EQ(setting->Scale, 1);
    EXPECT_NEAR(setting->Rotation, 90, 1e-3f);
    const ImmediateGui::Call* row = ImmediateGui::Find(Op::BeginHorizontal, "Box");
    ASSERT_TRUE(row);
    const ImmediateGui::Call* scale = ImmediateGui::Find(Op::Label, "缩放值：1");
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->rect.width, 200);
    EXPECT_EQ(scale->rect.height, 30);
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "缩小:")->rect.width, 150);
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "放大:")->rect.height, 30);

    // One press moves the scale by a whole 1 on all three axes, so a portrait at 1 goes to 0.
    ImmediateGui::Press("缩小:");
    Step();
    EXPECT_EQ(field->GetTransform()->GetLocalScale(), engine::Vector3(0, 0, 0));
    // The button acts during the drawing pass, so the label gets one more frame before its new
    // text is looked for.
    Step();
    EXPECT_TRUE(ImmediateGui::Find(Op::Label, "缩放值：0"));
    ImmediateGui::Press("放大:");
    // One frame for the press and one for the readout, so the next part starts from a settled
    // scale of 1.
    Step(2);
    EXPECT_EQ(field->GetTransform()->GetLocalScale(), engine::Vector3(1, 1, 1));
    // Scaled from elsewhere: the readout follows the next frame.
    field->GetTransform()->SetLocalScale({2.5f, 2.5f, 2.5f});
    Step();
    EXPECT_FLOAT_EQ(setting->Scale, 2.5f);
    // Fractions are shown as they are, while whole scales carry no decimals, as in the 1 and 0
    // above.
    EXPECT_TRUE(ImmediateGui::Find(Op::Label, "缩放值：2.5"));
}

// An avatar whose animator holds the named clips.
Ref<CAvatar> MakeAvatar(const std::string& name, std::initializer_list<const char*> clips) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    auto animator = go->AddComponent<engine::Animator>();
    std::vector<Ref<engine::AnimationClip>> list;
    for (const char* c : clips) {
        list.push_back(engine::MakeRef<engine::AnimationClip>(c));
        list.back()->length = 1;
    }
    // The clips are in place before CAvatar is added below, so the avatar can find them from its
    // first moment.
    animator->SetAnimationClips(list);
    return go->AddComponent<CAvatar>();
}

// Follows one tester through its states: no avatar, an avatar with clip buttons, the dummy shown
// and removed, and a change of avatar. The second tester never gets an avatar and so draws
// nothing, which leaves each button found here to the first.
TEST_F(DebugPanelTest, AvatarTesterPlaysClipsAndShowsAndRemovesOneDummy) {
    Ref<CAvatar> hero = MakeAvatar("hero", {"idle", "run", "attack_1"});
    hero->GetTransform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
    // Away from the origin on purpose, so the dummy's place shows whether it is measured from the
    // hero or from the origin.
    hero->GetTransform()->SetPosition({5, 0, 5});
    auto first = engine::GameObject::Create("tester")->AddComponent<ToolAvatarEditor>();
    auto second = engine::GameObject::Create("tester2")->AddComponent<ToolAvatarEditor>();
    // The first tester added keeps the shared instance; a later one does not replace it.
    EXPECT_EQ(ToolAvatarEditor::Instance.get(), first.get());
    Step();
    EXPECT_TRUE(ImmediateGui::Calls().empty());  // no avatar: nothing
    first->avatar = hero;
    Step();
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "刷新")->rect, engine::Rect(1, 1, 120, 25));
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "显示受击者")->rect, engine::Rect(125, 1, 120, 25));
    const char* names[] = {"动作: idle", "动作: run", "动作: attack_1"};
    for (int k = 0; k < 3; ++k) {
        const ImmediateGui::Call* b = ImmediateGui::Find(Op::Button, names[k]);
        ASSERT_TRUE(b) << names[k];
        // Buttons are 25 high and 30 apart, below the top row that ends at 26: the three clips sit
        // at y 30, 60 and 90.
        EXPECT_EQ(b->rect, engine::Rect(1, float(30 + 30 * k), 200, 25));
    }
    ImmediateGui::Press("动作: run");
    Step();
    ASSERT_TRUE(hero->animationMotion->CurrentAnimation());
    EXPECT_EQ(hero->animationMotion->CurrentAnimation()->getName(), "run");

    // The dummy: a copy in front of the model, two bound radii from the origin.
    ImmediateGui::Press("显示受击者");
    Step();
    ASSERT_TRUE(first->isShowDoll);
    // A reference of the test's own, so the dummy can still be asked about after the tester has
    // dropped it.
    Ref<CAvatar> doll = first->avatarDoll;
    ASSERT_TRUE(doll);
    EXPECT_NE(doll.get(), hero.get());
    // The hero's facing sets the direction, +x after the quarter turn, but its position of (5, 0,
    // 5) plays no part.
    EXPECT_EQ(doll->GetTransform()->GetPosition(), engine::Vector3(2 * hero->avatarCapsule->boundRadius, 0, 0));
    // The same button hides the dummy again.
    ImmediateGui::Press("显示受击者");
    Step(2);
    EXPECT_FALSE(first->isShowDoll);
    // The reference was never cleared here; it tests false because the object behind it is gone.
    // The hero's own check below shows that only the copy was destroyed.
    EXPECT_FALSE(doll);  // destroyed
    EXPECT_TRUE(hero);

    // Another avatar rebuilds the buttons in the same pass.
    first->avatar = MakeAvatar("other", {"walk", "die"});
    Step();
    // The count and the buttons follow the new avatar's two clips without a press on the refresh
    // button.
    EXPECT_EQ(first->count, 2);
    EXPECT_TRUE(ImmediateGui::Find(Op::Button, "动作: die"));
    EXPECT_FALSE(ImmediateGui::Find(Op::Button, "动作: run"));
    (void)second;
}

}  // namespace
