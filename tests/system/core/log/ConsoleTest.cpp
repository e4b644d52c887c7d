/*
 * Exercises the on-screen debug consoles, which take their messages from the engine's single log
 * handler slot. The fixture puts a ShowDebugInPhone on an object named Debug and runs a frame, so
 * that its Start is over before a test logs. Messages are sorted into lists, and the texts of
 * errors wait to be written to outLog.txt in a later frame. The GUI is a recorder: a test queues a
 * press by the button's caption, runs frames, and reads back the calls that were drawn.
 */
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "system/core/log/ConsoleGui.h"
#include "system/core/log/ErrorDisplay.h"
#include "system/core/log/ShowDebugInPhone.h"
#include "system/core/settings/SettingsFixture.h"

using namespace settingstest;
using engine::Ref;

namespace {

class Console : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ConsoleGui::Reset();
        // The pending texts are static, so any that another test left unwritten would end up in
        // this test's file.
        ShowDebugInPhone::mWriteTxt.clear();
        go = engine::GameObject::Create("Debug");
        console = go->AddComponent<ShowDebugInPhone>();
        Frames(1);  // Start
    }
    void TearDown() override {
        // Empties the slot before the base tears down, so that nothing logged from here on reaches
        // a console of this test.
        engine::Log::SetLogHandler(nullptr);
        ConsoleGui::Reset();
        SettingsFixture::TearDown();
    }
    std::string OutLog() const { return writable + "/outLog.txt"; }
    // The captions drawn since the last ClearCalls, in drawing order. Several frames without a
    // clear would list the same button more than once.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        for (const auto& c : ConsoleGui::Calls())
            if (c.op == "Button") out.push_back(c.text);
        return out;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& c : ConsoleGui::Calls())
            if (c.op == "Label") out.push_back(c.text);
        return out;
    }
    // One frame whose GUI pass is recorded afresh.
    void GuiFrame() {
        ConsoleGui::ClearCalls();
        Frames(1);
    }
    Ref<engine::GameObject> go;
    Ref<ShowDebugInPhone> console;
};

}  // namespace

TEST_F(Console, SortsMessagesAndWritesErrorsWithTheirStacks) {
    engine::Log::Info("info", "s0");
    engine::Log::Warning("warn", "s1");
    engine::Log::Assert("assert", "s2");
    engine::Log::Error("err", "s3");
    engine::Log::Exception("exc", "s4");
    // On the main thread the lists are filled during the log call itself; no frame is needed. Of
    // the five messages four are kept: one log, one warning, and the error and exception together.
    // The assert goes into none of the three lists.
    EXPECT_EQ(console->logDatas.size(), 1u);
    EXPECT_EQ(console->warningDatas.size(), 1u);
    ASSERT_EQ(console->errorDatas.size(), 2u);
    EXPECT_EQ(console->errorDatas[1].output, "exc");
    EXPECT_EQ(console->errorDatas[1].stack, "s4");
    Frames(1);
    // The file starts with one UTF-8 byte order mark, followed by message and stack on lines of
    // their own. The info and warning texts are not written.
    EXPECT_EQ(ReadFile(OutLog()),
              "\xEF\xBB\xBF"
              "err\ns3\nexc\ns4\n");
    EXPECT_TRUE(ShowDebugInPhone::mWriteTxt.empty());
    EXPECT_TRUE(engine::GameObject::Find("Debug")->IsDontDestroyOnLoad());
}

// A text that could not be written waits; after "清理" it waits for the next
// captured error and goes out with it.
TEST_F(Console, PendingTextsWaitForTheNextError) {
    // A directory stands where the file should be, which makes opening fail.
    fs::create_directories(OutLog());  // the file cannot be opened
    engine::Log::Error("e1", "t1");
    Frames(1);
    // One error leaves two texts waiting, its message and its stack.
    EXPECT_EQ(ShowDebugInPhone::mWriteTxt.size(), 2u);
    // The clear button is drawn only while the panel is open, so the panel is opened first, in a
    // frame of its own.
    ConsoleGui::Press(">>Open");
    GuiFrame();
    ConsoleGui::Press("清理");
    GuiFrame();
    EXPECT_TRUE(console->errorDatas.empty());
    fs::remove_all(OutLog());
    Frames(3);
    // The path is free again, but passing frames alone do not bring the waiting texts out; it
    // takes a new error.
    EXPECT_FALSE(fs::exists(OutLog()));
    engine::Log::Exception("e2", "t2");
    Frames(1);
    // The old texts come before the new ones, so clearing the panel lost nothing from the file.
    EXPECT_EQ(ReadFile(OutLog()),
              "\xEF\xBB\xBF"
              "e1\nt1\ne2\nt2\n");
}

TEST_F(Console, PanelButtonsAndLists) {
    const float W = float(engine::Screen::GetWidth()), H = float(engine::Screen::GetHeight());
    engine::Log::Info("hello", "where");
    engine::Log::Error("bad", "there");
    GuiFrame();
    EXPECT_EQ(Buttons(), std::vector<std::string>{">>Open"});
    ASSERT_FALSE(ConsoleGui::Calls().empty());
    EXPECT_EQ(ConsoleGui::Calls()[0].op, "BeginHorizontal");
    EXPECT_EQ(ConsoleGui::Calls()[0].text, "Box");
    // Call 0 opens the row and call 1 is the open button, sized as a share of the screen: a fifth
    // of its width and a tenth of its height.
    EXPECT_FLOAT_EQ(ConsoleGui::Calls()[1].width, W * 0.2f);
    EXPECT_FLOAT_EQ(ConsoleGui::Calls()[1].height, H * 0.1f);

    ConsoleGui::Press(">>Open");
    GuiFrame();
    // The press is taken up during the first frame; this second one records the panel drawn in its
    // new state from the start.
    GuiFrame();
    EXPECT_EQ(Buttons(), (std::vector<std::string>{">>Open", "清理", "显示堆栈", "显示log日志:False",
                                                   "显示error日志:False", "显示warning日志:False"}));
    // The caption carries the current state, so a press has to name the button as it reads at that
    // moment, with "False" before the list is shown.
    ConsoleGui::Press("显示log日志:False");
    ConsoleGui::Press("显示error日志:False");
    GuiFrame();
    ConsoleGui::Press("显示堆栈");
    GuiFrame();
    GuiFrame();
    // With stacks switched on, each message is followed by its stack, and the log list comes
    // before the error list.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"hello", "where", "bad", "there"}));
    // The error list is drawn in red, the log list in white.
    std::vector<engine::Color> colours;
    for (const auto& c : ConsoleGui::Calls())
        if (c.op == "Label") colours.push_back(c.color);
    // Labels 0 and 2 are the two messages; 1 and 3 are their stacks.
    EXPECT_EQ(colours[0], engine::Color::white());
    EXPECT_EQ(colours[2], engine::Color::red());

    // Closing hides all lists; opening again shows none.
    ConsoleGui::Press(">>Open");
    GuiFrame();
    EXPECT_FALSE(console->showLog || console->showError || console->showWarning);
    ConsoleGui::Press(">>Open");
    GuiFrame();
    GuiFrame();
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(Buttons()[3], "显示log日志:False");
}

TEST_F(Console, StartDeletesTheOldFile) {
    WriteFile(OutLog(), "old");
    // The fixture's console has already had its Start, so a second component is needed to see the
    // old file deleted.
    auto other = engine::GameObject::Create("Debug2")->AddComponent<ShowDebugInPhone>();
    Frames(1);
    EXPECT_FALSE(fs::exists(OutLog()));
}

// One slot: the last enabled component listens; disabling it empties the slot.
TEST_F(Console, ErrorDisplayTakesTheSlotAndOnlyErrors) {
    auto display = go->AddComponent<ErrorDisplay>();
    engine::Log::Exception("exc", "s");
    engine::Log::Error("err", "trace");
    engine::Log::Error("bare");
    // The exception is left out. An error with a stack adds "err\nstackTrace:trace" with no line
    // end, and one without a stack adds "bare\n", so the two run together as "tracebare".
    EXPECT_EQ(display->m_logs, "err\nstackTrace:tracebare\n");
    EXPECT_TRUE(console->errorDatas.empty());

    // The collected text is drawn as a label once this flag is set.
    display->Log = true;
    GuiFrame();
    auto labels = Labels();
    EXPECT_NE(std::find(labels.begin(), labels.end(), display->m_logs), labels.end());

    display->SetEnabled(false);
    engine::Log::Error("nobody hears");
    EXPECT_EQ(display->m_logs, "err\nstackTrace:tracebare\n");
    EXPECT_TRUE(console->errorDatas.empty());
    // The engine's own output is back in the slot.
    console->SetEnabled(false);
    // Disabling the display did not hand the slot back to the console. The console takes it when
    // it is enabled, hence the switch off and on.
    console->SetEnabled(true);
    engine::Log::Error("console again");
    EXPECT_EQ(console->errorDatas.size(), 1u);
}

// The slot is called on the thread that logs; the consoles' lists belong to
// the main thread and get the message at the next frame.
TEST_F(Console, MessagesOfOtherThreadsArriveOnTheMainThread) {
    auto display = go->AddComponent<ErrorDisplay>();
    std::thread([] {
        engine::Log::Error("worker error", "w");
        engine::Log::Warning("worker warning");
    }).join();
    EXPECT_TRUE(display->m_logs.empty());
    Frames(1);
    // The worker's warning has been delivered too, but the display collects errors only.
    EXPECT_EQ(display->m_logs, "worker error\nstackTrace:w");

    display->SetEnabled(false);  // the console takes the slot again
    console->SetEnabled(false);
    console->SetEnabled(true);
    std::thread([] { engine::Log::Warning("worker warning 2"); }).join();
    EXPECT_TRUE(console->warningDatas.empty());
    Frames(1);
    ASSERT_EQ(console->warningDatas.size(), 1u);
    EXPECT_EQ(console->warningDatas[0].output, "worker warning 2");
}
