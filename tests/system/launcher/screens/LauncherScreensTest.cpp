// The launcher screens on the demo's packed views: alerts with their button
// layout, read through their labels and pressed through injected input; the
// transition view; the loading bar's easing on a simulated clock and its
// cycling background; the scripts' side; and the first-run unpacking's
// once-per-installation flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/launcher/LauncherViews.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/screens/CLoginManager.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

// Declared at global scope on purpose: inside the unnamed namespace below they would name other
// functions with internal linkage, and the exports would not link.
void RegisterCLoginManager(lua_State*);
void RegisterCLoadSlider(lua_State*);
void RegisterUILoadProgress(lua_State*);

namespace {

using engine::Ref;
using launchertest::LabelText;
using launchertest::ViewObject;
using launchertest::ViewOpen;
using M = CLoginManager;

class LauncherScreensTest : public support::SystemHarness {
protected:
    // The settings text is written before GameData starts, and the platform is set before the UI
    // is made. A test that needs another platform sets it and then calls InstallLauncherBundles
    // before it opens a view.
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        resources.Write("txt/data_game.json", R"({"debug_log_local": true})");
        GameData::getInstance()->Init();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        ui = launchertest::MakeLauncherUI(camera);
    }
    // A click at a point of the UI (one unit a pixel, origin at the centre)
    // through the UI camera's input.
    void ClickAt(engine::Vector3 p) {
        // Moves the origin from the centre to the corner of a 1280x720 screen: the UI point (135,
        // -130) becomes (775, 230). Press and release are given a frame each, so that the UI
        // camera sees the button go down and come up again, which makes the click.
        engine::Input::InjectMousePosition({p.x + 640, p.y + 360, 0});
        engine::Input::InjectMouseButton(0, true);
        Step();
        engine::Input::InjectMouseButton(0, false);
        Step();
    }
    // Where a view's object sits in the UI (views stand at the container's origin).
    static engine::Vector3 At(const std::string& view, const std::string& object) {
        Ref<engine::GameObject> go = ViewObject(view, object);
        // A missing object gets a point far outside the screen, so a position check fails and a
        // click there hits nothing.
        return go ? go->GetTransform()->GetLocalPosition() : engine::Vector3{9999, 9999, 0};
    }
    static bool Shown(const std::string& view, const std::string& object) {
        Ref<engine::GameObject> go = ViewObject(view, object);
        // An object under a hidden parent counts as not shown, and so does one that does not
        // exist.
        return go && go->IsActiveInHierarchy();
    }
    // A callback that records its calls and whether the clicked object was none.
    static M::ClickCallback Recorder(std::vector<std::string>& calls, const std::string& name) {
        // `calls` is held by reference, so the vector has to outlive the alert that owns the
        // callback; the name is copied.
        return
            [&calls, name](Ref<engine::GameObject> clicked) { calls.push_back(name + (clicked ? ":obj" : ":none")); };
    }
    engine::Ref<engine::GameObject> ui, camera;
};

TEST_F(LauncherScreensTest, AlertLayoutFollowsTheCancelCallbackAndButtonsCallBackOnce) {
    // OK stands in the middle (x 0) when it is alone and moves to x 135 when there is a Cancel
    // callback to make room for a second button.
    struct Case {
        bool cancel;
        float okX;
        bool pressCancel;
        const char* expect;
    } cases[] = {{false, 0, false, "ok:none"}, {true, 135, false, "ok:none"}, {true, 135, true, "cancel:none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cancel ") + (c.cancel ? "given" : "none") + (c.pressCancel ? ", press cancel" : ""));
        std::vector<std::string> calls;
        M::getInstance()->ShowAlertUI("更新失败\n请重试", "重试", Recorder(calls, "ok"),
                                      c.cancel ? Recorder(calls, "cancel") : M::ClickCallback());
        ASSERT_TRUE(ViewOpen(M::kAlert));
        EXPECT_EQ(ViewObject(M::kAlert, M::kAlert)->GetTransform()->GetParent()->GetGameObject()->GetName(),
                  "Container_Mask");
        EXPECT_EQ(LabelText(M::kAlert, M::kNotice), "更新失败\n请重试");
        EXPECT_EQ(LabelText(M::kAlert, M::kOkLabel), "重试");
        EXPECT_EQ(LabelText(M::kAlert, "ui_lblCancel"), "取消");  // the template's own text
        EXPECT_EQ(At(M::kAlert, M::kOk), (engine::Vector3{c.okX, -130, 0}));
        EXPECT_EQ(Shown(M::kAlert, M::kCancel), c.cancel);
        // Where the OK button of the other layout would be there is only the
        // modal backdrop.
        ClickAt({c.okX == 0 ? 135.0f : 0.0f, -130, 0});
        EXPECT_TRUE(ViewOpen(M::kAlert));
        EXPECT_TRUE(calls.empty());
        // Taken before the click. Once the view is closed At() gives the point off the screen, and
        // the second click would then prove nothing about the place where the button was.
        const engine::Vector3 target = At(M::kAlert, c.pressCancel ? M::kCancel : M::kOk);
        ClickAt(target);
        EXPECT_FALSE(ViewOpen(M::kAlert));
        ClickAt(target);  // nothing is left there to press
        // Two clicks on the same spot leave one entry, so the callback ran once; ":none" records
        // that it is handed no clicked object.
        EXPECT_EQ(calls, std::vector<std::string>{c.expect});
    }
}

TEST_F(LauncherScreensTest, ASecondAlertWhileOneIsOpenIsDroppedAndACallbackMayShowItAgain) {
    std::vector<std::string> calls;
    std::shared_ptr<M> login = M::getInstance();
    login->ShowAlertUI(
        "first", "OK",
        [&](Ref<engine::GameObject>) {
            calls.push_back("first ok");
            // Works only because the first view no longer counts as open when its callback runs:
            // an alert shown while another is up is dropped, so calling back before closing would
            // lose this one.
            M::getInstance()->ShowAlertUI("again", "OK", Recorder(calls, "again ok"), nullptr);
        },
        nullptr);
    // Given a Cancel callback so that any trace of it would show: the text, the button label and
    // the hidden Cancel must all still be those of the first alert, and neither of its callbacks
    // may run later.
    login->ShowAlertUI("second", "B", Recorder(calls, "second ok"), Recorder(calls, "second cancel"));
    EXPECT_EQ(LabelText(M::kAlert, M::kNotice), "first");
    EXPECT_EQ(LabelText(M::kAlert, M::kOkLabel), "OK");
    EXPECT_FALSE(Shown(M::kAlert, M::kCancel));
    ClickAt(At(M::kAlert, M::kOk));
    EXPECT_EQ(calls, std::vector<std::string>{"first ok"});
    ASSERT_TRUE(ViewOpen(M::kAlert));
    EXPECT_EQ(LabelText(M::kAlert, M::kNotice), "again");
    ClickAt(At(M::kAlert, M::kOk));
    EXPECT_EQ(calls, (std::vector<std::string>{"first ok", "again ok:none"}));
    EXPECT_FALSE(ViewOpen(M::kAlert));
}

// The plain, error and window alerts each have a view of their own, so one of each can be up
// together; a second error alert is dropped while the first is open. They do not belong to the
// instance: Destroy takes away the transition view, while the alerts stay and still call back.
TEST_F(LauncherScreensTest, ErrorAndWindowAlertsStandBesideTheOthersAndSurviveDestroy) {
    std::shared_ptr<M> login = M::getInstance();
    ASSERT_TRUE(ViewOpen(M::ui_name));
    std::vector<std::string> calls;
    login->ShowAlertUI("a", "OK", Recorder(calls, "alert"), nullptr);
    login->ShowAlertUIError("script error\nstack", "确定", nullptr);
    login->ShowAlertUIError("dropped", "x", Recorder(calls, "dropped"));
    login->ShowWinExitUI(Recorder(calls, "exit"));
    EXPECT_EQ(LabelText(M::kAlertError, M::kNotice), "script error\nstack");
    EXPECT_EQ(LabelText(M::kAlertError, M::kOkLabel), "确定");
    EXPECT_EQ(LabelText(M::kAlertError, "ui_titleLb"), "出错了");  // left as the template has it
    EXPECT_EQ(ViewObject(M::kWinExit, M::kWinExit)->GetTransform()->GetParent()->GetGameObject()->GetName(),
              "Container_Alert");
    EXPECT_EQ(LabelText(M::kWinExit, "ui_tipsLb"), "您的账号已在别处登录");

    login->Destroy();
    EXPECT_FALSE(M::m_instance);
    EXPECT_FALSE(ViewOpen(M::ui_name));
    EXPECT_TRUE(ViewOpen(M::kAlert) && ViewOpen(M::kAlertError) && ViewOpen(M::kWinExit));

    // Each modal alert holds the clicks below it: the window alert (the
    // topmost) first, then the error alert, whose button with no callback
    // only closes it, then the alert.
    ClickAt(At(M::kAlertError, M::kOk));
    EXPECT_TRUE(ViewOpen(M::kAlertError));
    ClickAt(At(M::kWinExit, M::kWinExitOk));
    EXPECT_FALSE(ViewOpen(M::kWinExit));
    ClickAt(At(M::kAlertError, M::kOk));
    EXPECT_FALSE(ViewOpen(M::kAlertError));
    // The error alert adds nothing here, as it had no callback, and the dropped one never got to
    // put its own in its place.
    EXPECT_EQ(calls, std::vector<std::string>{"exit:none"});
    ClickAt(At(M::kAlert, M::kOk));
    EXPECT_EQ(calls, (std::vector<std::string>{"exit:none", "alert:none"}));
}

// Destroying a view takes effect at the end of the frame, so for a while the old and the new one
// exist together. The test checks that the static lookup and the text setter go to the new one
// during that time.
TEST_F(LauncherScreensTest, TransitionViewTextAndANewViewAfterDestroy) {
    M::getInstance()->SetTransTxt("正在进入游戏中......42%");
    Ref<engine::GameObject> first = M::TransView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTransform()->GetLocalPosition(), (engine::Vector3{0, 0, 1000}));
    engine::Transform* label = first->GetTransform()->Find(M::kTransLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetGameObject()->GetComponent<toolkit::UILabel>()->text(), "正在进入游戏中......42%");
    // Destroyed and made again in one frame: the text reaches the new view,
    // not the one that goes at the end of the frame.
    M::getInstance()->Destroy();
    // getInstance is called here for what it does, namely making a new instance with its view;
    // TransView then has to find that view and not the one waiting to go.
    Ref<engine::GameObject> second = M::getInstance() ? M::TransView() : nullptr;
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    M::getInstance()->SetTransTxt("载入游戏完毕");
    auto text = [](const Ref<engine::GameObject>& v) {
        return v->GetTransform()->Find(M::kTransLabel)->GetGameObject()->GetComponent<toolkit::UILabel>()->text();
    };
    EXPECT_EQ(text(second), "载入游戏完毕");
    // Read before the next Step, while the destroyed view can still be reached; its text must be
    // unchanged.
    EXPECT_EQ(text(first), "正在进入游戏中......42%");
    M::getInstance()->Destroy();
    Step();
    EXPECT_FALSE(M::TransView());
    // Both are still held here, yet test false: a Ref turns empty once its object has been
    // destroyed.
    EXPECT_FALSE(first || second);
    M().SetTransTxt("no view: nothing");  // a script-made instance with no view up
}

TEST_F(LauncherScreensTest, BarEasesUpwardsOnTheSimulatedClockAndStopsAtItsTarget) {
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    bar->UpdateProgress(0.5f);  // not up: nothing
    bar->UpdateProgressReal(0.5f);
    // An empty name is refused, and so is a second bar while one is up, even under the same name.
    EXPECT_FALSE(bar->CreateLoadSliderUI(""));
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    EXPECT_FALSE(bar->CreateLoadSliderUI("ui_loadSlider"));
    Ref<engine::GameObject> view = bar->View();
    EXPECT_EQ(view->GetTransform()->GetParent()->GetGameObject()->GetName(), "Container_Mask");
    EXPECT_EQ(view->GetTransform()->GetLocalScale(), engine::Vector3::one());
    Ref<UILoadProgress> p = bar->GetProgressComp();
    ASSERT_TRUE(p && p->m_slider && p->m_lblLoad);
    // A speed rather than a time, despite its name: the share of the bar filled per second.
    EXPECT_FLOAT_EQ(p->m_interval, 1.5f);
    bar->SetTextTips("请稍候");
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_lbTips"), "请稍候");

    // Frames of a tenth of a second: 0.15 a frame at 1.5 per second.
    auto frames = [&](int n) {
        std::vector<float> seen;
        for (int i = 0; i < n; ++i) {
            Step(1, 0.1f);
            seen.push_back(p->GetValue());
        }
        return seen;
    };
    // Lengths must agree as well as values; the tolerance takes up the rounding of repeated float
    // additions.
    auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 1e-5f) return false;
        return true;
    };
    bar->UpdateProgress(0.5f);
    // The fourth frame would reach 0.6 and is cut to the target 0.5, where the bar then rests.
    EXPECT_TRUE(near(frames(5), {0.15f, 0.3f, 0.45f, 0.5f, 0.5f}));
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_loadLb"), "50.00%");
    p->updateProgress(0.3f);  // passed already: stays
    EXPECT_TRUE(near(frames(2), {0.5f, 0.5f}));
    bar->UpdateProgressReal(0.3f);  // at once, downwards too
    EXPECT_FLOAT_EQ(p->GetValue(), 0.3f);
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_loadLb"), "30.00%");
    p->updateProgress(0.9f);
    // Easing starts from the value set directly: 0.3 plus one frame's 0.15.
    EXPECT_TRUE(near(frames(1), {0.45f}));
    // The new target is below the old one but still above the value 0.45, so the bar keeps rising
    // and stops at 0.55 instead of 0.9.
    p->updateProgress(0.55f);  // lowered before it was reached: it stops there
    EXPECT_TRUE(near(frames(3), {0.55f, 0.55f, 0.55f}));
    p->IsActive = false;
    // While inactive the bar stands still but keeps the new target: it goes on to 0.8 below
    // without being told again.
    p->updateProgress(0.8f);
    EXPECT_TRUE(near(frames(2), {0.55f, 0.55f}));
    p->IsActive = true;
    p->SetInterval(2.5f);
    // At 2.5 per second a frame is worth 0.25, so one frame covers 0.55 to 0.8 and the second has
    // nothing left to add.
    EXPECT_TRUE(near(frames(2), {0.8f, 0.8f}));
    p->ResetInterval();
    // From 0 to 0.9 in 0.6 s at 1.5 per second (a full bar in two thirds of one).
    bar->UpdateProgressReal(0);
    p->updateProgress(0.9f);
    EXPECT_TRUE(near(frames(6), {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f}));
    // A target of 1 skips the easing, so the value is full before any frame has run.
    p->updateProgress(1.0f);  // full at once
    EXPECT_FLOAT_EQ(p->GetValue(), 1.0f);
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_loadLb"), "100.00%");

    bar->CloseLoadSliderUI();
    EXPECT_FALSE(bar->Exists());
    EXPECT_FALSE(bar->GetProgressComp());
    EXPECT_EQ(bar->m_uiName, "");
    EXPECT_FALSE(ViewOpen("ui_loadSlider"));
}

TEST_F(LauncherScreensTest, ProgressFromCountsIsMonotoneAndAMissingViewIsNoBar) {
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    struct Row {
        double current, total;
        // Each row builds on the one before, and the bar does not go back. 3/10 gives 0.3; 2/10
        // would be lower and is passed over; a total of 0 changes nothing; 8/10 at rate 0.5 gives
        // 0.4; 12/10 is cut to 1; after that 1/10 has no effect.
        float rate, expect;
    } rows[] = {{3, 10, 1, 0.3f},    {2, 10, 1, 0.3f},  {1, 0, 1, 0.3f}, {0, 0, 1, 0.3f},
                {8, 10, 0.5f, 0.4f}, {12, 10, 1, 1.0f}, {1, 10, 1, 1.0f}};
    for (const Row& r : rows) {
        bar->UpdateProgress(r.current, r.total, r.rate);
        EXPECT_FLOAT_EQ(bar->m_lastProgress, r.expect) << r.current << "/" << r.total;
        // The slider's own record and the target of the bar on screen must move together.
        EXPECT_FLOAT_EQ(bar->GetProgressComp()->GetTarget(), r.expect);
    }
    bar->GetProgressComp()->updateProgress(std::nanf(""));  // ignored
    EXPECT_FLOAT_EQ(bar->GetProgressComp()->GetTarget(), 1.0f);
    // Clears the highest progress so far; without it the 0.2 that follows would lose to the 1.0
    // already reached.
    bar->ResetProgress();
    EXPECT_EQ(bar->m_lastProgress, 0);
    bar->UpdateProgress(2, 10, 1);
    EXPECT_FLOAT_EQ(bar->m_lastProgress, 0.2f);
    bar->CloseLoadSliderUI();
    // A view that cannot be loaded gives no bar and says so.
    EXPECT_FALSE(bar->CreateLoadSliderUI("ui_no_such_bar"));
    EXPECT_FALSE(bar->Exists());
    // The failed attempt must leave no name or view behind, or this call would be refused as a
    // second bar.
    EXPECT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
}

// What the bar's row of the screen shows, left to right from x0 to x1 (UI
// pixels, origin at the centre), as runs: "f450 b450" is 450 columns of the
// bar's foreground colour, then 450 of its background's ('.' anything else).
// Columns -100 to 99, where the percentage label sits, are '-'.
std::string BarRow(const toolkit::PixelTexture& screen, int y, int x0, int x1) {
    // Compares on a scale of 0 to 255 and allows a difference of less than 2 in each channel for
    // rounding in drawing.
    auto is = [](engine::Color c, int r, int g, int b) {
        return std::abs(c.r * 255 - r) < 2 && std::abs(c.g * 255 - g) < 2 && std::abs(c.b * 255 - b) < 2;
    };
    std::string runs;
    char last = 0;
    int n = 0;
    // Goes one step past the last column. There k stays 0 and no pixel is read, which differs from
    // any real kind and so writes out the final run.
    for (int x = x0; x <= x1; ++x) {
        char k = 0;
        if (x < x1) {
            const engine::Color c = screen.GetPixel(x + 640, y + 360);
            // The label's columns are masked before any colour is looked at, since the text's
            // pixels would break the row into many short runs.
            k = x >= -100 && x < 100 ? '-' : is(c, 40, 200, 90) ? 'f' : is(c, 64, 64, 64) ? 'b' : '.';
        }
        if (k == last) {
            ++n;
            continue;
        }
        // At the first column n is still 0 and there is no run to write yet.
        if (n) runs += (runs.empty() ? "" : " ") + std::string(1, last) + std::to_string(n);
        last = k, n = 1;
    }
    return runs;
}
// The same for a bar from -450 to 450 filled to the column `edge`.
std::string FilledRow(int edge) {
    std::string runs;
    auto add = [&](char k, int from, int to) {
        // Empty stretches are left out, just as BarRow has no run of length 0; the two strings
        // could not match otherwise.
        if (to > from) runs += (runs.empty() ? "" : " ") + std::string(1, k) + std::to_string(to - from);
    };
    add('.', -460, -450);
    // The bar falls into three stretches: left of the label, the label itself, and right of it.
    const int marks[] = {-450, -100, 100, 450};
    for (int i = 0; i < 3; ++i) {
        const int a = marks[i], b = marks[i + 1];
        if (i == 1) {
            add('-', a, b);
            continue;
        }
        // Clamping the edge to each stretch splits it correctly wherever the edge lies. For an
        // edge of -225 the left part is f225 b125 and the right part is b350; for 270 the left is
        // f350 and the right is f170 b180.
        add('f', a, std::clamp(edge, a, b));
        add('b', std::clamp(edge, a, b), b);
    }
    add('.', 450, 460);
    return runs;
}

TEST_F(LauncherScreensTest, BarFillsItsForegroundOnScreenAndACopyFillsItsOwn) {
    toolkit::UICamera* uiCamera = toolkit::UICamera::list().front();
    // A plain black background matches neither colour of the bar, so the ten columns on each side
    // of it read as '.', which shows that the bar ends where it should.
    uiCamera->cachedCamera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
    uiCamera->cachedCamera()->SetBackgroundColor(engine::Color::black());
    Ref<toolkit::PixelTexture> screen = toolkit::PixelTexture::Create("screen", 1280, 720);
    uiCamera->targetTexture = screen;

    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    Ref<engine::GameObject> view = bar->View();
    Ref<UILoadProgress> p = bar->GetProgressComp();
    ASSERT_TRUE(p && p->m_slider);
    auto sprite = [](engine::GameObject* v, const char* path) {
        engine::Transform* t = v->GetTransform()->Find(path);
        return t ? t->GetGameObject()->GetComponent<toolkit::UISprite>() : nullptr;
    };
    Ref<toolkit::UISprite> fg = sprite(view.get(), "ui_slider/ui_sliderFg");
    ASSERT_TRUE(fg);
    // The slider must point at the sprites of its own view; the fill checks below rest on this.
    EXPECT_EQ(p->m_slider->foregroundWidget.get(), fg.get());
    EXPECT_EQ(p->m_slider->backgroundWidget.get(), sprite(view.get(), "ui_slider").get());

    // The values go down as well as up, because UpdateProgressReal sets the bar directly in both
    // directions.
    for (float v : {0.5f, 0.0f, 0.25f, 1.0f}) {
        SCOPED_TRACE(v);
        bar->UpdateProgressReal(v);
        // The sprite has its new fill at once, while the picture needs the Step that follows to be
        // drawn. At 0.25 the edge is -450 + 225 = -225.
        EXPECT_FLOAT_EQ(fg->fillAmount(), v);
        Step(1, 0.1f);
        EXPECT_EQ(BarRow(*screen, -300, -460, 460), FilledRow(static_cast<int>(-450 + 900 * v)));
    }

    // A copy of the view 200 pixels higher fills its own foreground; the
    // first bar keeps its own value.
    bar->UpdateProgressReal(0.25f);
    // Cloning has to turn the slider's references into references to the copy's own children. If
    // they still pointed at the original, setting the copy to 0.8 would move the first bar
    // instead.
    Ref<engine::GameObject> copy = engine::GameObject::Instantiate(view.get(), view->GetTransform()->GetParent());
    copy->GetTransform()->SetLocalPosition({0, 200, 0});
    Ref<toolkit::UISprite> copyFg = sprite(copy.get(), "ui_slider/ui_sliderFg");
    Ref<UILoadProgress> copyBar = copy->GetComponent<UILoadProgress>();
    ASSERT_TRUE(copyFg && copyBar && copyBar->m_slider);
    EXPECT_EQ(copyBar->m_slider->foregroundWidget.get(), copyFg.get());
    copyBar->updateProgressReal(0.8f);
    Step(1, 0.1f);
    EXPECT_FLOAT_EQ(copyFg->fillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(fg->fillAmount(), 0.25f);
    // The copy's row lies at -300 + 200 = -100, and 0.8 of 900 columns puts its edge at -450 + 720
    // = 270.
    EXPECT_EQ(BarRow(*screen, -100, -460, 460), FilledRow(270));
    EXPECT_EQ(BarRow(*screen, -300, -460, 460), FilledRow(-225));
}

// Pictures written by Python's zlib (no code of ours): 2x2 of one colour.
void WritePng(const std::string& path, int r, int g, int b) {
    // The script uses only single quotes, since the command puts it in double quotes; within those
    // the shell leaves a backslash before a letter as it is. Each of the two picture rows is a
    // filter byte 0 followed by two RGB pixels.
    const std::string py =
        "import struct,zlib,sys\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
        "raw=b''.join(b'\\x00'+bytes([" +
        std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
        "])*2 for _ in range(2))\n"
        "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',2,2,8,2,0,0,0))"
        "+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))\n";
    // A failed ASSERT leaves only this helper, so the calling test goes on and fails at its
    // picture checks too.
    ASSERT_EQ(std::system(("python3 -c \"" + py + "\" '" + path + "'").c_str()), 0) << py;
}

TEST_F(LauncherScreensTest, BackgroundCyclesEveryThreeSecondsAndGoesOnAfterReopening) {
    readonly.Write("texture/slide_tex_2.jpg", "not a picture");  // undecodable: the .png is taken
    WritePng(readonly.File("texture/slide_tex_1.png"), 255, 0, 0);
    WritePng(readonly.File("texture/slide_tex_2.png"), 0, 255, 0);
    WritePng(readonly.File("texture/slide_tex_3.png"), 0, 0, 255);
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    Step(1, 0.1f);  // the clock runs, so "at once" is before the first tick
    // Gives name and colour together, so a picture with the right name but the wrong contents is
    // caught as well.
    auto shown = [] {
        Ref<engine::GameObject> bg = ViewObject("ui_loadSlider", "ui_bg");
        toolkit::PixelTexture* t = bg ? bg->GetComponent<toolkit::UITexture>()->mainTexture() : nullptr;
        if (!t) return std::string("none");
        const engine::Color c = t->GetPixel(1, 1);
        return t->GetName() + (c.r > 0.9f ? " red" : c.g > 0.9f ? " green" : c.b > 0.9f ? " blue" : " ?");
    };
    bar->SetLoopPlayTexture();
    EXPECT_EQ(shown(), "slide_tex_1 red");  // at once
    // The two steps lie on either side of the 3 s tick: at 2.9 s the first picture still shows, at
    // 3.1 s the second.
    Step(1, 2.9f);
    EXPECT_EQ(shown(), "slide_tex_1 red");
    Step(1, 0.2f);
    EXPECT_EQ(shown(), "slide_tex_2 green");
    // Kept before the close so that the timer can be looked up afterwards: RemoveSchedule
    // returning false then means there was nothing left to remove.
    const int timer = bar->m_timerId;
    bar->CloseLoadSliderUI();
    EXPECT_FALSE(TimeManager::RemoveSchedule(timer));  // the close removed it
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    bar->SetLoopPlayTexture();
    // The place in the cycle belongs to the slider and not to the view, so a new view starts with
    // the picture after the last one shown.
    EXPECT_EQ(shown(), "slide_tex_3 blue");  // the cycle goes on
    Step(1, 3.0f);
    // After the third picture the cycle wraps round to the first.
    EXPECT_EQ(shown(), "slide_tex_1 red");

    // Names stay inside the pictures' folder; a missing picture is an error line.
    readonly.Write("secret.png", "x");
    // A path upwards, an absolute path, a backslash and a picture that does not exist are all
    // refused alike: the error names the request and the picture already shown stays.
    for (const char* name : {"../secret", "/etc/hostname", "a\\b", "slide_tex_9"}) {
        SCOPED_TRACE(name);
        log.Clear();
        bar->SetTextureBg(name, CLoadSlider::kLoadTypeShipped);
        EXPECT_EQ(shown(), "slide_tex_1 red");
        EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("getTexture fail for name:") + name));
    }

    // Any other load type: the widget takes the type, then loads the name
    // its own way.
    bar->SetTextureBg("from_a_bundle", 1);
    auto bg = ViewObject("ui_loadSlider", "ui_bg")->GetComponent<toolkit::UITexture>();
    EXPECT_EQ(bg->m_loadType, 1);
    EXPECT_EQ(bg->textureName(), "from_a_bundle");
    // Going back to the shipped type must set the widget's load type again and not just its
    // picture.
    bar->SetTextureBg("slide_tex_2", CLoadSlider::kLoadTypeShipped);
    EXPECT_EQ(bg->m_loadType, CLoadSlider::kLoadTypeShipped);
    EXPECT_EQ(shown(), "slide_tex_2 green");
}

TEST_F(LauncherScreensTest, LoginTextureReloadsOnStartOnlyOnIOS) {
    struct Case {
        engine::RuntimePlatform platform;
        bool reload;
    } cases[] = {{engine::RuntimePlatform::IPhonePlayer, true},
                 {engine::RuntimePlatform::Android, false},
                 {engine::RuntimePlatform::WindowsPlayer, false}};
    for (const Case& c : cases) {
        engine::Application::SetPlatform(c.platform);
        // Done for each row after the platform is set and before the view is loaded.
        launchertest::InstallLauncherBundles();
        std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
        ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
        EXPECT_EQ(ViewObject("ui_loadSlider", "ui_bg")->GetComponent<toolkit::UITexture>()->m_reloadOnStart, c.reload);
        // Without the close the next row's CreateLoadSliderUI would be refused because a bar is
        // already up.
        bar->CloseLoadSliderUI();
    }
}

TEST_F(LauncherScreensTest, ScriptsShowAlertsAndTheBarThroughTheExports) {
    script::LuaServer server(false);
    server.Init({{"CLoginManager", &RegisterCLoginManager},
                 {"CLoadSlider", &RegisterCLoadSlider},
                 {"UILoadProgress", &RegisterUILoadProgress}},
                nullptr, nullptr);
    while (server.IsRegistering()) server.Tick(0);
    lua_State* L = server.State();
    // Puts Lua's own error message in the failure. The ASSERT inside leaves only the lambda, not
    // the test.
    auto run = [&](const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); };
    run(R"(
        calls = {}
        name = CLoginManager.ui_name
        local login = CLoginManager.getInstance()
        login:ShowAlertUI("from lua", "好", function(go) calls[#calls + 1] = "ok " .. tostring(go) end,
                          function(go) calls[#calls + 1] = "cancel " .. tostring(go) end)
        login:ShowAlertUIError("lua error", "确定")
        login:ShowWinExitUI(function(go) calls[#calls + 1] = "exit " .. tostring(go) end)
        local bar = CLoadSlider.Instance()
        created = bar:CreateLoadSliderUI("ui_loadSlider")
        again = bar:CreateLoadSliderUI("ui_loadSlider")
        bar:UpdateProgress(3, 10, 1)
        bar:UpdateProgress(2, 10, 1)
        bar:SetTextTips("tip from lua")
        UILoadProgress.INTERVAL = 3
        bar:GetProgressComp():ResetInterval()
    )");
    EXPECT_EQ(LabelText(M::kAlert, M::kNotice), "from lua");
    EXPECT_TRUE(Shown(M::kAlert, M::kCancel));
    EXPECT_EQ(LabelText(M::kAlertError, M::kNotice), "lua error");
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_lbTips"), "tip from lua");
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    // The script's 3 of 10 gives 0.3, and the later 2 of 10 is lower and has no effect, as from
    // C++.
    EXPECT_FLOAT_EQ(bar->GetProgressComp()->GetTarget(), 0.3f);
    // The script changes the class-wide INTERVAL, and ResetInterval then takes it over into this
    // bar's own speed.
    EXPECT_FLOAT_EQ(bar->GetProgressComp()->m_interval, 3.0f);
    Step(1, 0.05f);
    // 0.05 s at 3 per second is 0.15, still short of the target 0.3.
    EXPECT_NEAR(bar->GetProgressComp()->GetValue(), 0.15f, 1e-5f);

    // Topmost first: the window alert, the error alert, then Cancel.
    ClickAt(At(M::kWinExit, M::kWinExitOk));
    ClickAt(At(M::kAlertError, M::kOk));
    ClickAt(At(M::kAlert, M::kCancel));
    // `calls`, `name`, `created` and `again` are globals, so this second chunk still sees what the
    // first one and the clicks put there.
    run(R"(
        result = table.concat(calls, ", ") .. " | " .. tostring(name) .. " " .. tostring(created) .. " " .. tostring(again)
    )");
    lua_getglobal(L, "result");
    // The order is that of the clicks, not of the alerts' creation. Lua gets nil for the clicked
    // object, the error alert had no callback to record, and "ok" is missing because Cancel was
    // pressed.
    EXPECT_STREQ(lua_tostring(L, -1), "exit nil, cancel nil | ui_trans true false");
    lua_pop(L, 1);
}

TEST_F(LauncherScreensTest, FirstRunUnpackingRunsOncePerInstallation) {
    // Both unpackers follow the same rule, and each keeps its flag in the local settings under its
    // own key.
    for (const char* key : {"copyStreamingToLocal", "unzipStreamingAssets"}) {
        SCOPED_TRACE(key);
        int done = 0;
        // The value given at the start comes back to the callback, so adding it up shows both that
        // the callback ran and what it got: 2 after the first run, 4 after the second.
        EVENT_ELEMENT cb = [&](const script::Value& v) { done += static_cast<int>(v.AsInteger()); };
        auto run = [&] {
            if (std::string(key) == "copyStreamingToLocal")
                CCopyStreamingToLocal::GetInstance()->StartCopy(cb, 2);
            else
                CUnzipStreamingAssets::GetInstance()->CheckUnzip(cb, 2);
        };
        run();  // nothing shipped: logged, flagged, completed at once
        EXPECT_EQ(done, 2);
        // The flag is set even though nothing was shipped, so an installation without a package
        // does not try again at each start.
        EXPECT_EQ(GameData::getInstance()->GetLocalValue(key), "1");
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "error : 首包资源为空"));
        // Cleared so that the check for the finishing message sees only the second run, which must
        // not report any unpacking.
        log.Clear();
        run();  // flagged: straight to the callback
        EXPECT_EQ(done, 4);
        EXPECT_FALSE(log.Contains("首包资源解压完毕!"));
    }
    EXPECT_FALSE(CCopyStreamingToLocal::GetInstance()->GetEnabled());
}

TEST_F(LauncherScreensTest, WindowsUnpackingUnzipsInPlaceAndDeletesTheArchive) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    launchertest::InstallLauncherBundles();
    // Builds assets/sub/a.zip, holding x/1.txt, with the system's zip tool. The steps are joined
    // by &&, so a failure in any of them gives a non-zero result and stops the test here.
    ASSERT_EQ(std::system(("mkdir -p " + readonly.File("assets/sub") + " && cd " + resources.Path() +
                           " && mkdir -p z/x && echo one > z/x/1.txt && cd z && zip -q -r " +
                           readonly.File("assets/sub/a.zip") + " x")
                              .c_str()),
              0);
    int done = 0;
    CUnzipStreamingAssets::GetInstance()->CheckUnzip([&](const script::Value&) { ++done; }, {});
    // The bar is up as soon as CheckUnzip returns, before any frame has run; only the start of its
    // tip is compared, as more text may follow.
    EXPECT_TRUE(CLoadSlider::Instance()->Exists());
    EXPECT_EQ(LabelText("ui_loadSlider", "ui_lbTips").rfind("请稍候，首次进入游戏需要解压少量资源", 0), 0u);
    ASSERT_TRUE(StepUntilReal([&] { return done == 1; }));
    // The contents land under assets itself, not in the archive's folder assets/sub: x/1.txt
    // becomes assets/x/1.txt.
    EXPECT_EQ(readonly.Read("assets/x/1.txt"), "one\n");
    // By the time the callback has run, the archive is deleted, the bar is closed and the flag is
    // stored, so a caller can go straight on from it.
    EXPECT_FALSE(readonly.Exists("assets/sub/a.zip"));
    EXPECT_FALSE(CLoadSlider::Instance()->Exists());
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("unzipStreamingAssets"), "1");
}

}  // namespace
