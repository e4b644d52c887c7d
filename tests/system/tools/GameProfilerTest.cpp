// The frame-rate monitor on a simulated clock: one sample a second, events
// on each threshold's period and never two for one sample, the record list
// and its bound, the record file checked against a Python rendering of its
// table, and the overlay's texts where they belong.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DeviceFacts.h"
#include "engine/ImmediateGui.h"
#include "engine/LayerNames.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "system/platform/PlatformFixture.h"
#include "system/tools/GameProfiler.h"
#include "system/world/CAvatarManager.h"

using engine::ImmediateGui;
using engine::Ref;
using engine::RuntimePlatform;

namespace {

// Exact binary steps: 17 frames of 1/16 s make a sample of 16 FPS, 33 of
// 1/32 s one of 32 FPS; 1/25 s gives about 25.
constexpr float k16 = 1.0f / 16, k25 = 1.0f / 25, k32 = 1.0f / 32;

// Runs a command through the shell and returns everything it prints on standard output, read in
// blocks of up to 4096 bytes until the pipe ends. A pipe that cannot be opened gives an empty
// string. The exit status is not kept, so a command that fails shows only as missing output;
// callers have to check for that themselves.
std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

class GameProfilerTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Every frame 1/16 s or 1/32 s from the engine's start: the clock is
        // an exact binary sum, so a second is a second.
        WriteScript("main", platformtest::kRecorder);
        mgr->initLua("main");
        ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60, k16));
        // Calls made while the scripts started are taken out here, so that the first sample
        // reports only events of its own.
        Calls();
        // A fixed time text makes the record list and the record file comparable as whole strings.
        GameProfiler::DateTimeText = [] { return std::string("2026/12/27 10:00:00"); };
        Add();
    }
    // A monitor that has started and taken a first sample (whose count
    // includes the frame it started in).
    void Add() {
        profiler = engine::GameObject::Create("profiler")->AddComponent<GameProfiler>();
        // One frame lets the new component start. It is also counted, so the first sample holds 18
        // frames over 17/16 s.
        Step(1, k16);
        Samples(k16, 1);
    }
    // Runs n samples at the frame step; the events of each, numbered from 1
    // within this call ("5:EVT_LESS_FPS_SECOND").
    std::vector<std::string> Samples(float dt, int n) {
        std::vector<std::string> events;
        for (int i = 1; i <= n; ++i) {
            const int64_t before = profiler->SampleCount();
            // The limit of 200 frames ends the loop if the monitor stops sampling, and the check
            // below then reports it. The slowest case here, 1/32 s a frame, needs only 33.
            for (int f = 0; f < 200 && profiler->SampleCount() == before; ++f) Step(1, dt);
            EXPECT_EQ(profiler->SampleCount(), before + 1);
            // The recorded calls are collected after each sample, so the number in front of an
            // event is the sample that raised it.
            for (const std::string& c : Calls()) events.push_back(std::to_string(i) + ":" + c);
        }
        return events;
    }
    Ref<GameProfiler> profiler;
};

using Events = std::vector<std::string>;

TEST_F(GameProfilerTest, OneSampleASecondOfRealTime) {
    EXPECT_EQ(GameProfiler::Instance.get(), profiler.get());
    EXPECT_EQ(profiler->SampleCount(), 1);
    EXPECT_NEAR(profiler->FPS(), 18 / 1.0625f, 1e-4f);  // the starting frame counts too
    // Sixteen frames add up to exactly 1.0 s, and a sample needs more than that. The next frame
    // makes 17 frames in 1.0625 s, which is 16 FPS, or 1000 / 16 = 62.5 ms a frame.
    Step(16, k16);                                      // exactly one second: not yet past it
    EXPECT_EQ(profiler->SampleCount(), 1);
    Step(1, k16);
    EXPECT_EQ(profiler->SampleCount(), 2);
    EXPECT_FLOAT_EQ(profiler->FPS(), 16.0f);
    EXPECT_FLOAT_EQ(profiler->Ms(), 62.5f);
    EXPECT_EQ(profiler->FPS_F2(), "16.00");
    EXPECT_EQ(profiler->FPS_INT(), 16);
    Samples(k32, 1);
    EXPECT_FLOAT_EQ(profiler->FPS(), 32.0f);
}

TEST_F(GameProfilerTest, RunsBelowTheThresholdsFireOnTheirPeriods) {
    // Switched on only after the fixture's first sample, which came in below 20 FPS as well and
    // would otherwise have begun the run at 1.
    profiler->isStartListener = true;
    // Below 20 the second event fires at 5 and 10; at 10 the first does not.
    EXPECT_EQ(Samples(k16, 12), (Events{"5:EVT_LESS_FPS_SECOND(nil)", "10:EVT_LESS_FPS_SECOND(nil)"}));
    EXPECT_EQ(profiler->SecondRun(), 12);
    // 16 FPS lies below both thresholds, so the first run grows with the second even though its
    // event was passed over at sample 10.
    EXPECT_EQ(profiler->FirstRun(), 12);
    // A good sample ends both runs: the count starts again from 0.
    Samples(k32, 1);
    EXPECT_EQ(profiler->FirstRun(), 0);
    EXPECT_EQ(profiler->SecondRun(), 0);
    // About 25 FPS is below 30 but not below 20, so only the first run grows and its period of 10
    // decides.
    EXPECT_EQ(Samples(k25, 12), (Events{"10:EVT_LESS_FPS_FIRST(nil)"}));
    Samples(k32, 1);
    // Nine low samples stop one short of the period. The good sample after them drops the run, so
    // the next event needs ten new samples and does not arrive on the first.
    EXPECT_EQ(Samples(k25, 9), Events{});
    Samples(k32, 1);
    EXPECT_EQ(Samples(k25, 10), (Events{"10:EVT_LESS_FPS_FIRST(nil)"}));
}

TEST_F(GameProfilerTest, PeriodsOfZeroAndBelowAndTheEnergySwitch) {
    profiler->isStartListener = true;
    profiler->FPS_LIMIT_SECOND_TIME = 0;  // silent, and no division by zero
    // Sample 10 is still below 20 FPS, but with the second event silent the first one is free to
    // fire.
    EXPECT_EQ(Samples(k16, 12), (Events{"10:EVT_LESS_FPS_FIRST(nil)"}));
    Samples(k32, 1);
    profiler->FPS_LIMIT_SECOND_TIME = -1;  // every sample; the first never
    Events every;
    for (int i = 1; i <= 4; ++i) every.push_back(std::to_string(i) + ":EVT_LESS_FPS_SECOND(nil)");
    EXPECT_EQ(Samples(k16, 4), every);
    profiler->FPS_LIMIT_FIRST_TIME = 0;
    profiler->FPS_LIMIT_SECOND_TIME = 0;
    // Twenty samples pass both of the usual periods, 5 and 10, without an event.
    EXPECT_EQ(Samples(k16, 20), Events{});

    Samples(k32, 1);
    profiler->FPS_LIMIT_FIRST_TIME = 10;
    profiler->FPS_LIMIT_SECOND_TIME = 5;
    // The energy switch holds back events but not the counting. Seven samples raise the run to 7
    // in silence; after the switch is off, the third sample is the tenth of the run and fires, 10
    // being a multiple of 5.
    profiler->isEnergyCons = true;
    EXPECT_EQ(Samples(k16, 7), Events{});
    EXPECT_EQ(profiler->SecondRun(), 7);
    profiler->isEnergyCons = false;
    EXPECT_EQ(Samples(k16, 3), (Events{"3:EVT_LESS_FPS_SECOND(nil)"}));
}

// With the listener off the runs are not counted either, so FirstRun stays 0 after ten low
// samples. A first threshold of 0 silences the second event too, although 16 FPS is still below
// the second threshold.
TEST_F(GameProfilerTest, NothingFiresWhileTheListenerIsOffOrTheFirstThresholdIsZero) {
    EXPECT_EQ(Samples(k16, 10), Events{});
    EXPECT_EQ(profiler->FirstRun(), 0);
    profiler->isStartListener = true;
    profiler->FPS_LIMIT_FIRST = 0;
    EXPECT_EQ(Samples(k16, 10), Events{});
    profiler->FPS_LIMIT_FIRST = 30;
    // The event's name is taken from this field when it fires, so a change on a running monitor
    // shows in the next event.
    profiler->eventSecond = "slow";
    EXPECT_EQ(Samples(k16, 5), (Events{"5:slow(nil)"}));
    profiler->isStartListener = false;
    // The run is dropped by the next sample taken with the listener off, which is why one more
    // sample is run before the check.
    Samples(k16, 1);
    EXPECT_EQ(profiler->SecondRun(), 0);
}

TEST_F(GameProfilerTest, SizeTexts) {
    // A unit is left only when the value is above 1024, so 1024 stays in bytes and 1025 becomes
    // 1K. At most two decimals are shown and trailing zeros go: 1234567 / 1048576 = 1.177 gives
    // 1.18M. M is the largest unit, so 8 GiB reads 8192M, and a negative value stays in bytes.
    struct Case {
        int64_t n;
        const char* text;
    } cases[] = {{0, "0B"},         {1024, "1024B"},    {1025, "1K"},
                 {1536, "1.5K"},    {1048576, "1024K"}, {1048577, "1M"},
                 {1572864, "1.5M"}, {1234567, "1.18M"}, {int64_t(8) << 30, "8192M"},
                 {-5, "-5B"}};
    for (const Case& c : cases) EXPECT_EQ(GameProfiler::size2string(c.n), c.text) << c.n;
}

// Fixes every device value that the record file shows, so that its whole text can be predicted.
// The recording flags are set last, after the base fixture has taken its opening sample, so the
// first sample of a test is also the first one recorded.
class GameProfilerFile : public GameProfilerTest {
protected:
    void SetUp() override {
        GameProfilerTest::SetUp();
        // Level and scale: 50 of 100 is written as 50%.
        bridge.battery = {50, 100};
        // This value is in bytes and appears as 1.5K, while the same number as the process's
        // memory below is in KiB and appears as 1.5M.
        bridge.availableMemory = 1536;
        bridge.processes = {{bridge.packageName, 42, 1536}};  // KiB
        // The total comes from the MemTotal line: 4000000 kB / 1024 = 3906.25M.
        meminfo = writable.Write("meminfo", "MemTotal:        4000000 kB\nMemFree: 1 kB\n");
        bridge.memInfoPath = meminfo;
        engine::DeviceFacts::SetOperatingSystem("Android OS 13");
        engine::DeviceFacts::SetDeviceModel("Phone X");
        engine::DeviceFacts::SetDeviceName("my phone");
        engine::DeviceFacts::SetDeviceUniqueIdentifier("uid-1");
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        profiler->isStartListener = true;
        profiler->isOpenRecord = true;
    }
    // Writes the description as JSON and returns what the Python script prints for it. The
    // expected text is thus built apart from the C++ code under test.
    std::string Rendered(const nlohmann::json& description) {
        const std::string file = writable.Write("expected.json", description.dump());
        return Shell("python3 " GAME_SOURCE_DIR "/tests/support/oracles/profiler_log_oracle.py " + file);
    }
    nlohmann::json Record16() const {
        return {{"time", "2026/12/27 10:00:00"},
                {"fps", 16.0},
                {"ms", 62.5},
                {"used", "1.5M"},
                {"available", "1.5K"},
                {"network", "ReachableViaLocalAreaNetwork"},
                {"battery", "50%"}};
    }
    nlohmann::json Device() const {
        return {{"total", "3906.25M"}, {"system", "Android OS 13"}, {"model", "Phone X"},
                {"name", "my phone"},  {"type", "Handheld"},        {"uid", "uid-1"}};
    }
    std::string meminfo;
};

TEST_F(GameProfilerFile, FirstLowSampleWritesHeaderDeviceBlockTitleAndRecordThenEverySecondOne) {
    const std::string path = writable.Path() + "/_profiler_log.txt";
    EXPECT_EQ(profiler->LOG_FILE_PATH, path);
    Samples(k16, 1);
    nlohmann::json d = {{"created", "2026/12/27 10:00:00"}, {"device", Device()}, {"records", {Record16()}}};
    const std::string first = Rendered(d);
    // Without this check a Python script that failed to run would give an empty expectation, and a
    // missing record file could seem to match it.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(writable.Read("_profiler_log.txt"), first);
    Samples(k16, 1);  // the second writes nothing
    EXPECT_EQ(writable.Read("_profiler_log.txt"), first);
    Samples(k16, 1);
    d["records"].push_back(Record16());
    EXPECT_EQ(writable.Read("_profiler_log.txt"), Rendered(d));
    // The list takes each of the three low samples, while the file holds only the first and the
    // third.
    ASSERT_EQ(profiler->LogList().size(), 3u);
    EXPECT_EQ(profiler->LogList()[0].text, "2026/12/27 10:00:00  16.00/30|16");

    // A new monitor on the existing file: no header, a device block of its own.
    const std::string before = writable.Read("_profiler_log.txt");
    // The step after this lets the destruction take effect before Add creates the next monitor.
    engine::GameObject::Destroy(profiler->GetGameObject());
    Step(1, k16);
    Add();
    profiler->isStartListener = profiler->isOpenRecord = true;
    Samples(k16, 1);
    // The null creation time stands for no header, and the earlier content must still be there,
    // unchanged, in front of the new block.
    EXPECT_EQ(writable.Read("_profiler_log.txt"),
              Rendered({{"created", nullptr}, {"before", before}, {"device", Device()}, {"records", {Record16()}}}));
}

TEST_F(GameProfilerFile, EditorConstantsAndTheWindowsPlayerRecordsNothing) {
    engine::Application::SetPlatform(RuntimePlatform::WindowsEditor);
    Samples(k16, 1);
    nlohmann::json rec = Record16();
    rec["used"] = rec["available"] = "8192M";
    rec["battery"] = "100%";
    const nlohmann::json dev = {{"total", "8192M"},  {"system", "Windows"}, {"model", "Windows"},
                                {"name", "Windows"}, {"type", "Unknown"},   {"uid", "Windows"}};
    EXPECT_EQ(writable.Read("_profiler_log.txt"),
              Rendered({{"created", "2026/12/27 10:00:00"}, {"device", dev}, {"records", {rec}}}));

    // The editor's file is removed so that its absence afterwards proves that the player wrote
    // nothing.
    std::filesystem::remove(writable.File("_profiler_log.txt"));
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    const size_t listed = profiler->LogList().size();
    Samples(k16, 3);
    EXPECT_FALSE(writable.Exists("_profiler_log.txt"));
    EXPECT_EQ(profiler->LogList().size(), listed);
}

TEST_F(GameProfilerFile, AFailedWriteIsTriedAgainWithTheDeviceBlock) {
    profiler->LOG_FILE_PATH = writable.Path() + "/later/log.txt";
    // After a successful write the second low sample would be skipped. Here both try, so a failure
    // does not use up a turn, and the file written later holds one record, not three.
    Samples(k16, 2);  // both fail: no folder
    EXPECT_TRUE(log.Contains("GameProfiler: cannot write"));
    std::filesystem::create_directory(writable.File("later"));
    Samples(k16, 1);
    EXPECT_EQ(writable.Read("later/log.txt"),
              Rendered({{"created", "2026/12/27 10:00:00"}, {"device", Device()}, {"records", {Record16()}}}));
    // No temporary is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(writable.File("later"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(GameProfilerFile, TheRecordListIsBoundedAndItsCountsFollowIt) {
    profiler->LOG_LIST_MAX = 3;
    Samples(k16, 2);
    Samples(k25, 3);
    EXPECT_EQ(profiler->LogList().size(), 3u);
    // Five samples against a bound of 3 push out the two oldest, both at 16 FPS.
    EXPECT_EQ(profiler->LogDropped(), 2);
    // Kept: three samples near 25; none below 20.
    EXPECT_EQ(profiler->RecordCounts(), (std::array<int64_t, 2>{3, 0}));
    Samples(k16, 1);
    // The first number counts entries between the two thresholds and the second those below the
    // lower one, so no entry is counted twice. The new 16 FPS sample pushed out one near 25.
    EXPECT_EQ(profiler->RecordCounts(), (std::array<int64_t, 2>{2, 1}));
    // The counts follow a change of the thresholds.
    profiler->FPS_LIMIT_SECOND = 26;
    EXPECT_EQ(profiler->RecordCounts(), (std::array<int64_t, 2>{0, 3}));
}

TEST_F(GameProfilerTest, OverlayAndRecordPanel) {
    engine::Screen::SetResolution(1920, 1080, false);
    CAvatarManager* reg = CAvatarManager::getInstance();
    // Puts an avatar straight into the manager's table under its id, with the type and layer that
    // the player count looks at.
    auto avatar = [&](uint32_t id, int type, int layer) {
        Ref<engine::GameObject> go = engine::GameObject::Create("a" + std::to_string(id));
        go->SetLayer(layer);
        Ref<CAvatar> a = go->AddComponent<CAvatar>();
        a->uType = type;
        reg->m_dicAvatar[id] = a;
    };
    avatar(1, 1, 14), avatar(2, 1, 0), avatar(3, 2, 18), avatar(4, 1, 18);
    // The array holds the total first and the smaller count second; the overlay below prints them
    // the other way round.
    EXPECT_EQ(GameProfiler::GetPlayerCount(), (std::array<int32_t, 2>{3, 2}));
    profiler->isOpenGUI = true;
    profiler->isStartListener = true;
    Samples(k16, 1);
    const char* texts[] = {"62.5ms 16FPS", "1920 1080", "count：2", "total：3"};
    for (int k = 0; k < 4; ++k) {
        const ImmediateGui::Call* c = ImmediateGui::Find(ImmediateGui::Op::Label, texts[k]);
        ASSERT_TRUE(c) << texts[k];
        // The four lines stand 27 pixels apart from y = 918, so the last is at 999.
        EXPECT_EQ(c->rect, engine::Rect(19, float(918 + 27 * k), 200, 20)) << texts[k];
        EXPECT_EQ(c->fontSize, 30);
        EXPECT_EQ(c->color, engine::Color::red());
    }
    // No records yet: no panel.
    profiler->isOpenRecord = true;
    // The sample before this was taken with recording off, and a single frame completes no new
    // one, so the list is still empty.
    Step(1, k16);
    EXPECT_FALSE(ImmediateGui::Find(ImmediateGui::Op::BeginScrollView, "Box"));
    Samples(k16, 1);
    Samples(k25, 1);
    const ImmediateGui::Call* path =
        ImmediateGui::Find(ImmediateGui::Op::Label, "log path == " + profiler->LOG_FILE_PATH);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->rect.y, 140);
    EXPECT_EQ(path->fontSize, 20);
    // One record at 16 and one near 25 give 1 and 1: the sample below 20 is not counted again
    // under 30.
    const ImmediateGui::Call* yellow = ImmediateGui::Find(ImmediateGui::Op::Label, "less 30 fps count == 1");
    const ImmediateGui::Call* red = ImmediateGui::Find(ImmediateGui::Op::Label, "less 20 fps count == 1");
    ASSERT_TRUE(yellow && red);
    EXPECT_EQ(yellow->color, engine::Color::yellow());
    EXPECT_EQ(red->color, engine::Color::red());
    // Above both thresholds the overlay turns white; between them yellow.
    const ImmediateGui::Call* ms = nullptr;
    // Matches the upper-case FPS of the overlay line only; the panel's own count lines are written
    // with a small "fps".
    for (const auto& c : ImmediateGui::Calls())
        if (c.text.find("FPS") != std::string::npos) ms = &c;
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->color, engine::Color::yellow());
    Samples(k32, 1);
    // Every matching call has to be white, so calls drawn in earlier frames must be gone from the
    // list by now.
    for (const auto& c : ImmediateGui::Calls())
        if (c.text.find("FPS") != std::string::npos) {
            EXPECT_EQ(c.color, engine::Color::white());
        }
}

TEST_F(GameProfilerTest, BatteryAndWifiByPlatform) {
    bridge.battery = {30, 50};
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // 30 of a scale of 50 is 60 percent.
    EXPECT_EQ(GameProfiler::GetBattery(), 60);
    EXPECT_EQ(GameProfiler::GetWifi(), 4);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(GameProfiler::GetWifi(), 1);
    // On the Windows player both values are constants: 100 percent whatever the bridge holds, and
    // 1 even on a local network. The iPhone case below follows the network again, which is still
    // the local one set here.
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(GameProfiler::GetBattery(), 100);
    EXPECT_EQ(GameProfiler::GetWifi(), 1);
    engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(GameProfiler::GetWifi(), 4);
}

}  // namespace
