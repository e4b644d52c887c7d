// The PC window's quit decisions, the quit dialog and its kill timer, the
// key pass to the scripts, and the message box.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Input.h"
#include "engine/LocalStore.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/launcher/LauncherViews.h"
#include "system/platform/Message.h"
#include "system/platform/PlatformFixture.h"
#include "toolkit/widgets/UIInput.h"

namespace {

using platformtest::PlatformFixture;

// Follows a quit request on the Windows player from engine::Application::Quit to the end of the
// process. The static switches on WindowsRatio and GlobalPath, with the channel id, pick the
// decision, so a test sets them before it asks and then reads the answer, the dialog, the log and
// the reconnect count. A confirmed quit starts a timer off the test's thread; one test catches its
// end through a hook, another lets it end a forked child. The last two tests cover the key events
// the scripts receive and the message box, read back from recorders.
class WindowsRatioTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Set before the component is added and stepped, so its start already sees the Windows
        // player.
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
        engine::GameObject::DestroyImmediate(camera);
        root = launchertest::MakeLauncherUI(camera);
        channelObject = engine::GameObject::Create("PCChannel");
        channelObject->AddComponent<WindowsRatio>();
        reconnects = 0;
        // The hook is static and captures this fixture, so SetUp installs it anew and zeroes the
        // count; a table case then compares its own reconnects alone.
        WindowsRatio::ReconnectHall = [this] { ++reconnects; };
        Step(1);  // the component starts and registers its handler
    }
    void TearDown() override {
        // A hook set by a test refers to that test's local variables, so it must not stay for the
        // next one.
        engine::Application::SetProcessEnd(nullptr);
        PlatformFixture::TearDown();
    }
    // Callers set GlobalPath::isInitedGame after this, not before, because the last step resets
    // GlobalPath.
    void UseChannel(const char* id) {
        GameData::getInstance()->Save(GameData::key_packgeType, 1);
        GameData::getInstance()->Save(GameData::key_internal_channel_id, id);
        GlobalPath::ResetForTests();
    }
    static bool DialogOpen() { return launchertest::ViewOpen(CLoginManager::kAlert); }

    engine::Ref<engine::GameObject> root, channelObject;
    int reconnects = 0;
};

TEST_F(WindowsRatioTest, QuitDecisions) {
    struct Case {
        const char* name;
        bool intercept, wants, inited;
        const char* channel;
        bool allowed, dialog;
        int reconnects;
        const char* line;
    };
    // Interception wins over the other switches: the first case wants to quit and is inited, yet
    // gets a reconnect and no dialog. The two cases that neither ask nor intercept while loading
    // differ in the channel id alone, and 30410001 turns the refusal into an allowed quit. A null
    // line skips the log check.
    const Case cases[] = {
        {"hall channel", true, true, true, "1", false, false, 1, nullptr},
        {"hall channel, loading", true, false, false, "1", false, false, 1, nullptr},
        {"loading", false, false, false, "1", false, false, 0, "quit refused while the game is still loading"},
        {"loading, asks", false, true, false, "1", false, false, 0, "isInitedGame false"},
        {"loading, cloud mode", false, false, false, "30410001", true, false, 0, "isInitedGame true"},
        {"running", false, false, true, "1", true, false, 0, "isInitedGame true"},
        {"running, asks", false, true, true, "1", false, true, 0, "IsWantsToQuit=True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        UseChannel(c.channel);
        WindowsRatio::InterceptShutdown = c.intercept;
        WindowsRatio::isWantsToQuit = c.wants;
        GlobalPath::isInitedGame = c.inited;
        CLoginManager::getInstance();  // the transition view is up
        EXPECT_EQ(engine::Application::Quit(), c.allowed);
        EXPECT_EQ(engine::Application::IsQuitting(), c.allowed);
        EXPECT_EQ(DialogOpen(), c.dialog);
        EXPECT_EQ(reconnects, c.reconnects);
        if (c.line) {
            // Counted before the second Quit further down, whose own log lines would raise the
            // number.
            EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
        }
        if (c.dialog) {
            EXPECT_EQ(launchertest::LabelText(CLoginManager::kAlert, CLoginManager::kNotice), "即将退出游戏\n");
            EXPECT_EQ(launchertest::LabelText(CLoginManager::kAlert, CLoginManager::kOkLabel), "确定");
            // Asked again while it is open: still refused, one dialog.
            EXPECT_FALSE(engine::Application::Quit());
            Step(1);
            EXPECT_FALSE(CLoginManager::TransView());  // the transition view went away
            EXPECT_TRUE(DialogOpen());
        }
    }
}

// Cancelling leaves isWantsToQuit set, so the next request opens the dialog again. OK clears it
// and asks once more by itself, and that request goes through.
TEST_F(WindowsRatioTest, CancelKeepsRunningAndOkQuitsThenTheTimerEnds) {
    UseChannel("1");
    WindowsRatio::isWantsToQuit = true;
    GlobalPath::isInitedGame = true;
    ASSERT_FALSE(engine::Application::Quit());
    ASSERT_TRUE(launchertest::PressButton(CLoginManager::kAlert, CLoginManager::kCancel));
    EXPECT_FALSE(engine::Application::IsQuitting());
    EXPECT_EQ(log.Count("WindowsRatio OnQuitApplication OnExitCancel IsWantsToQuit=True"), 1);

    // Atomic because the hook runs while this thread only sleeps, so it is called from another
    // one.
    std::atomic<int> ended{0};
    std::atomic<bool> savedFirst{false};
    engine::Application::SetProcessEnd([&](int status) {
        // The value set after the confirmation is on disk before the end.
        std::ifstream in(engine::LocalStore::FilePath());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Stored before ended is raised, so the waiting loop cannot see the end without the result
        // of the file check.
        savedFirst = text.find("after-confirm") != std::string::npos;
        if (status == 0) ++ended;
    });
    ASSERT_FALSE(engine::Application::Quit());
    ASSERT_TRUE(launchertest::PressButton(CLoginManager::kAlert, CLoginManager::kOk));
    EXPECT_FALSE(WindowsRatio::isWantsToQuit);
    EXPECT_TRUE(engine::Application::IsQuitting());  // the second request was allowed
    // No save is called here; the text reaches the file only if the ending itself writes the
    // store.
    engine::LocalStore::SetString("late", "after-confirm");
    const auto start = std::chrono::steady_clock::now();
    while (ended == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // At least one, as the timer repeats and may fire again before it is stopped.
    EXPECT_GE(ended.load(), 1);
    EXPECT_TRUE(savedFirst.load());
    // Must come before the function returns, since the hook writes to ended and savedFirst on this
    // stack.
    WindowsRatio::ResetForTests();  // stops the repeating timer
}

// Run only as the child of the test below: confirms the quit and waits; the
// kill timer must end this process.
TEST(WindowsRatioKillChild, ConfirmedQuitEndsTheProcess) {
    // The variable is set by the parent test alone; an ordinary run of the suite skips here
    // instead of ending itself.
    const char* dir = std::getenv("GAME_KILL_TIMER_DIR");
    if (!dir) GTEST_SKIP() << "runs as a child process only";
    engine::Application::SetPersistentDataPath(dir);
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    GlobalPath::isInitedGame = true;
    WindowsRatio::OnExitSure(nullptr);
    engine::LocalStore::SetString("late", "after-confirm");
    // Longer than the 15 seconds the parent waits, so a timer that does not fire is reported by
    // the parent first.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    ADD_FAILURE() << "still running";
}

TEST_F(WindowsRatioTest, KillTimerEndsARealProcess) {
    // The child runs this same test binary, found through the Linux proc link.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string dir = writable.File("child");
    std::filesystem::create_directories(dir);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Between fork and exec the child only sets the folder and replaces itself, so nothing of
        // the parent's fixture or threads is carried into the run.
        setenv("GAME_KILL_TIMER_DIR", dir.c_str(), 1);
        execl(self.c_str(), self.c_str(), "--gtest_filter=WindowsRatioKillChild.*", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // parent, and 127 fails the status check below.
        _exit(127);
    }
    int status = 0;
    pid_t done = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, which lets the loop keep its own
    // time limit.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(15))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        // Collects the killed child, so no zombie process is left behind.
        waitpid(child, &status, 0);
        FAIL() << "the child was not ended by its kill timer";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A child that skipped its test would also exit with 0, but at once; the minimum time and the
    // stored text show that the timer did it.
    EXPECT_GE(seconds, 1.5);
    std::ifstream in(std::filesystem::path(dir) / engine::LocalStore::kFileName);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("after-confirm"), std::string::npos) << text;
}

TEST_F(WindowsRatioTest, KeyPassQueuesUpBeforeDown) {
    BuildRecorder();
    // One frame of input, one pass of the manager, then the calls recorded for it. The first use
    // below throws away what came before the first key.
    auto frame = [this] {
        Step(1);
        mgr->onUpdate();
        return Calls();
    };
    frame();
    engine::Input::InjectKeyDown(engine::Key::A);
    EXPECT_EQ(frame(), std::vector<std::string>{"ANY_KEY_DOWN(97)"});
    EXPECT_TRUE(frame().empty());  // held: nothing more
    engine::Input::InjectKeyUp(engine::Key::A);
    engine::Input::InjectKeyDown(engine::Key::Escape);
    // The expected order follows the key number, not the injection: A was released first, yet 27
    // comes before 97. For one key within a frame, as with 282 below, up comes before down.
    EXPECT_EQ(frame(), (std::vector<std::string>{"ANY_KEY_DOWN(27)", "ANY_KEY_UP(97)"}));
    engine::Input::InjectKeyUp(engine::Key::Escape);
    engine::Input::InjectKeyPress(engine::Key::F1);
    EXPECT_EQ(frame(), (std::vector<std::string>{"ANY_KEY_UP(27)", "ANY_KEY_UP(282)", "ANY_KEY_DOWN(282)"}));

    // While a text field is selected, typing sends nothing.
    engine::Ref<engine::GameObject> field = engine::GameObject::Create("field");
    toolkit::UIInput* input = field->AddComponent<toolkit::UIInput>().get();
    toolkit::UIInput::current = input;
    engine::Input::InjectKeyPress(engine::Key::B);
    EXPECT_TRUE(frame().empty());
    // Cleared so that the platform alone silences the next press.
    toolkit::UIInput::current = nullptr;
    // Nor on a phone.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Input::InjectKeyPress(engine::Key::B);
    EXPECT_TRUE(frame().empty());
}

TEST_F(WindowsRatioTest, MessageBoxGoesToTheWindowSystemInUtf16) {
    host::RecordingWindowSystem& windows = host::RecordingWindowSystem::Default();
    // The recorder gives this value as the user's choice, and it must come back unchanged from
    // MessageBox.
    windows.answer = 6;
    EXPECT_EQ(Message::MessageBox(0x10, "大厅未启动 😀", "提示", 0x40), 6);
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0].owner, 0x10u);
    EXPECT_EQ(windows.boxes[0].text, u"大厅未启动 😀");
    EXPECT_EQ(windows.boxes[0].caption, u"提示");
    EXPECT_EQ(windows.boxes[0].type, 0x40);
    // The byte ff cannot occur in UTF-8, so it becomes the replacement character and the text
    // after it survives. The literal is split because b would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(Message::ToUtf16("a\xff"
                               "b"),
              u"a\uFFFDb");
}

}  // namespace
