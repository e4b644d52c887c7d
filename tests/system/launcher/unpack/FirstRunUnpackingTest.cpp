// First-run unpacking on Android, on iOS with package type 6 and on the
// Windows player with package type 7: good archives among hostile ones, the
// once-per-installation key, a run killed in the middle and started again.
// Archives are written and read back by Python's zipfile (archive_oracle.py).

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/launcher/LauncherViews.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kOracle = std::string(GAME_SOURCE_DIR) + "/tests/support/oracles/archive_oracle.py";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Capture(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

enum class Variant { Android, IOS, Windows };

struct PlatformCase {
    const char* label;
    Variant variant;
};

const PlatformCase kPlatforms[] = {
    {"Android", Variant::Android}, {"iOS type 6", Variant::IOS}, {"Windows type 7", Variant::Windows}};

class FirstRunUnpackingTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        Boot();
    }
    void TearDown() override {
        CLoadSlider::Instance()->CloseLoadSliderUI();
        support::EngineHarness::TearDown();
    }
    // A start of the client: fresh engine and settings read from disk, the
    // folders kept.
    void Boot() {
        log.SetQuiet(true);
        CLoadSlider::Instance()->CloseLoadSliderUI();
        resources.Write("txt/data_game.json", R"({"debug_log_local": true})");
        GameData::getInstance()->Init();
        ui = launchertest::MakeLauncherUI(camera);
    }
    void Restart(Variant v) {
        CLoadSlider::Instance()->CloseLoadSliderUI();
        support::EngineHarness::TearDown();
        support::SystemState::Clear();
        support::EngineHarness::SetUp();
        Boot();
        UsePlatform(v);
    }
    void UsePlatform(Variant v) {
        engine::Application::SetPlatform(v == Variant::Windows ? engine::RuntimePlatform::WindowsPlayer
                                         : v == Variant::IOS   ? engine::RuntimePlatform::IPhonePlayer
                                                               : engine::RuntimePlatform::Android);
        launchertest::InstallLauncherBundles();
    }
    engine::Ref<engine::GameObject> ui, camera;
    const char* Key(Variant v) const { return v == Variant::Windows ? "unzipStreamingAssets" : "copyStreamingToLocal"; }
    std::optional<std::string> KeyValue(Variant v) const { return GameData::getInstance()->GetLocalValue(Key(v)); }
    // Where the variant unpacks to.
    fs::path Target(Variant v) const {
        return v == Variant::Windows ? fs::path(readonly.File("assets")) : fs::path(writable.File("assets"));
    }

    // Writes archives with the oracle ({path: [{"name", "data", "dir"}]}) in
    // one Python run and returns what Python reads back from each:
    // {path: {entry name: hex of its bytes}}.
    json MakeArchives(const json& archives) {
        for (auto& [path, entries] : archives.items()) fs::create_directories(fs::path(path).parent_path());
        const std::string jobs = resources.Write("archive_jobs.json", archives.dump());
        const std::string script = resources.Write("make_archives.py", R"(
import json, os, sys, zipfile
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import archive_oracle
out = {}
for path, entries in json.load(open(sys.argv[2])).items():
    spec = path + ".spec.json"
    with open(spec, "w") as f:
        json.dump(entries, f)
    archive_oracle.make(path, spec)
    os.remove(spec)
    with zipfile.ZipFile(path) as z:
        out[path] = {i.filename: z.read(i).hex() for i in z.infolist() if not i.is_dir()}
print(json.dumps(out))
)");
        return json::parse(Capture("python3 " + Quote(script) + " " + Quote(kOracle) + " " + Quote(jobs)));
    }
    static json GoodEntries(const std::string& tag, int files) {
        json e = json::array({{{"name", tag + "/"}, {"dir", true}}});
        for (int i = 0; i < files; ++i)
            e.push_back({{"name", tag + "/f" + std::to_string(i) + ".txt"},
                         {"data", tag + " file " + std::to_string(i) + std::string(i * 37, 'x')}});
        return e;
    }

    // Every variant reads its archives from the read-only asset folder.
    std::string ArchivePath(Variant, const std::string& name) { return readonly.File("assets/" + name + ".zip"); }
    void List(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += n + "|.zip\n";
        text += "ignored|.ab\n";
        resources.Write("txt/list_asset_first.txt", text);
    }

    // Runs the variant's unpacking to its completion callback.
    int Run(Variant v) {
        int done = 0;
        EVENT_ELEMENT cb = [&done](const script::Value&) { ++done; };
        if (v == Variant::Windows)
            CUnzipStreamingAssets::GetInstance()->CheckUnzip(cb, {});
        else
            CCopyStreamingToLocal::GetInstance()->StartCopy(cb, {});
        EXPECT_TRUE(StepUntilReal([&] { return done > 0; })) << log.Dump();
        Step(2);
        return done;
    }

    // Every file entry of the oracle's reading is in folder with its bytes.
    void ExpectUnpacked(const json& entries, const fs::path& folder) {
        for (auto& [name, hex] : entries.items()) {
            EXPECT_EQ(ReadFile(folder / name), FromHex(hex.get<std::string>())) << name;
        }
    }
};

TEST_F(FirstRunUnpackingTest, HostileArchivesFailTheRunAndTheNextStartFinishesIt) {
    for (const PlatformCase& pc : kPlatforms) {
        SCOPED_TRACE(pc.label);
        const Variant v = pc.variant;
        fs::remove(writable.File("data_game.txt"));  // a new installation
        Restart(v);
        fs::remove_all(readonly.File("assets"));
        fs::remove_all(writable.File("assets"));
        // Good archives (one name needs escaping as a URL), a file that is no
        // archive, one whose entry climbs out of the target (to where the
        // test's own folders can see it), one missing.
        const std::vector<std::string> good = {"g1", "a b+c", "sub/g3"};
        json jobs;
        for (const std::string& g : good) jobs[ArchivePath(v, g)] = GoodEntries(fs::path(g).filename().string(), 12);
        jobs[ArchivePath(v, "evil")] =
            json::array({{{"name", "ok.txt"}, {"data", "fine"}}, {{"name", "../escape.txt"}, {"data", "x"}}});
        json expected = MakeArchives(jobs);
        expected.erase(ArchivePath(v, "evil"));
        std::ofstream(ArchivePath(v, "junk"), std::ios::binary) << "PK this is not a zip archive";
        // And one over the zip caps: 8 MiB of zeros deflated to kilobytes.
        const std::string bombSpec = resources.Write("bomb.json", R"([{"name": "bomb/first.txt", "data": "small"},
            {"name": "bomb/zeros.bin", "zeros": 8388608}])");
        Capture("python3 " + Quote(kOracle) + " make " + Quote(ArchivePath(v, "bomb")) + " " + Quote(bombSpec));
        List({"g1", "a b+c", "junk", "evil", "bomb", "sub/g3", "missing"});
        writable.Write("assets/stale.txt", "from an earlier attempt");

        EXPECT_EQ(Run(v), 1);
        EXPECT_FALSE(KeyValue(v)) << "a failed archive must not mark the unpacking done";
        EXPECT_FALSE(CLoadSlider::Instance()->Exists());
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ZipUtility.UnzipFile]: "));
        EXPECT_FALSE(log.Contains("首包资源解压完毕!"));
        for (auto& [path, entries] : expected.items()) ExpectUnpacked(entries, Target(v));
        EXPECT_FALSE(fs::exists(fs::path(readonly.Path()) / "escape.txt"));
        EXPECT_FALSE(fs::exists(fs::path(writable.Path()) / "escape.txt"));
        EXPECT_FALSE(fs::exists(Target(v) / "bomb"));
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "zip_max_ratio"));
        if (v == Variant::Windows) {
            for (const std::string& g : good) EXPECT_FALSE(fs::exists(ArchivePath(v, g))) << g;
            // Kept: not every entry was written.
            EXPECT_TRUE(fs::exists(ArchivePath(v, "junk")));
            EXPECT_TRUE(fs::exists(ArchivePath(v, "evil")));
            EXPECT_TRUE(fs::exists(ArchivePath(v, "bomb")));
        } else {
            EXPECT_FALSE(writable.Exists("assets/stale.txt"));
            EXPECT_TRUE(log.Contains(engine::LogType::Error, "missing.zip\n首包资源解压失败："));
            // Only the damaged ones wait for a later start; the missing one
            // counted as processed.
            EXPECT_EQ(GameData::getInstance()->GetLocalValue(CCopyStreamingToLocal::RETRY_KEY), "bomb\nevil\njunk");
        }

        // The next start: the bad archives were replaced by good ones.
        fs::remove(ArchivePath(v, "junk"));
        fs::remove(ArchivePath(v, "evil"));
        fs::remove(ArchivePath(v, "bomb"));
        expected.update(MakeArchives({{ArchivePath(v, "junk"), GoodEntries("junk", 3)}}));
        if (v != Variant::Windows) List({"g1", "a b+c", "junk", "sub/g3"});
        Restart(v);
        log.Clear();
        EXPECT_EQ(Run(v), 1);
        EXPECT_EQ(KeyValue(v), "1");
        EXPECT_TRUE(log.Contains("首包资源解压完毕!"));
        for (auto& [path, entries] : expected.items()) ExpectUnpacked(entries, Target(v));
        if (v == Variant::Windows) {
            EXPECT_FALSE(fs::exists(ArchivePath(v, "junk")));
        }

        // And the start after that goes straight to the callback.
        Restart(v);
        log.Clear();
        EXPECT_EQ(Run(v), 1);
        EXPECT_FALSE(log.Contains("首包资源解压完毕!"));
    }
}

// On a phone the shipped archives never change between starts: a damaged
// one must not cost the bundles that the hot update wrote after the first
// run, and a missing one is not looked for again.
TEST_F(FirstRunUnpackingTest, FixedArchivesKeepHotUpdatedBundlesAcrossStarts) {
    for (const Variant v : {Variant::Android, Variant::IOS}) {
        SCOPED_TRACE(v == Variant::IOS ? "iOS type 6" : "Android");
        fs::remove(writable.File("data_game.txt"));
        Restart(v);
        fs::remove_all(readonly.File("assets"));
        fs::remove_all(writable.File("assets"));
        const json expected = MakeArchives({{ArchivePath(v, "g1"), GoodEntries("g1", 4)}});
        std::ofstream(ArchivePath(v, "junk"), std::ios::binary) << "PK this is not a zip archive";
        List({"g1", "junk", "missing"});

        EXPECT_EQ(Run(v), 1);
        EXPECT_FALSE(KeyValue(v));
        ExpectUnpacked(expected[ArchivePath(v, "g1")], Target(v));
        // What the hot update then writes: a new bundle and a newer g1 file.
        writable.Write("assets/hot/new.ab", "hot bundle");
        writable.Write("assets/g1/f0.txt", "hot-updated g1");

        for (int start = 0; start < 2; ++start) {
            Restart(v);
            log.Clear();
            EXPECT_EQ(Run(v), 1);
            EXPECT_FALSE(KeyValue(v));
            EXPECT_EQ(ReadFile(writable.File("assets/hot/new.ab")), "hot bundle");
            EXPECT_EQ(ReadFile(writable.File("assets/g1/f0.txt")), "hot-updated g1");
            EXPECT_TRUE(log.Contains(engine::LogType::Error, "junk.zip\n首包资源解压失败："));
            EXPECT_FALSE(log.Contains("missing.zip")) << log.Dump();
            EXPECT_FALSE(log.Contains("g1.zip")) << log.Dump();
        }

        // An update of the application mends the archive: it is unpacked and
        // the work is done, still without losing the hot update.
        fs::remove(ArchivePath(v, "junk"));
        const json mended = MakeArchives({{ArchivePath(v, "junk"), GoodEntries("junk", 2)}});
        Restart(v);
        EXPECT_EQ(Run(v), 1);
        EXPECT_EQ(KeyValue(v), "1");
        EXPECT_FALSE(GameData::getInstance()->GetLocalValue(CCopyStreamingToLocal::RETRY_KEY));
        ExpectUnpacked(mended[ArchivePath(v, "junk")], Target(v));
        EXPECT_EQ(ReadFile(writable.File("assets/hot/new.ab")), "hot bundle");
        EXPECT_EQ(ReadFile(writable.File("assets/g1/f0.txt")), "hot-updated g1");
    }
}

// A process killed in the middle of the unpacking (SIGKILL, no clean-up)
// leaves no key; the next start unpacks everything.
TEST_F(FirstRunUnpackingTest, KilledInTheMiddleThenStartedAgain) {
    for (const PlatformCase& pc : kPlatforms) {
        SCOPED_TRACE(pc.label);
        const Variant v = pc.variant;
        fs::remove(writable.File("data_game.txt"));  // a new installation
        Restart(v);
        fs::remove_all(readonly.File("assets"));
        fs::remove_all(writable.File("assets"));
        std::vector<std::string> names;
        json jobs;
        for (int i = 0; i < 12; ++i) {
            names.push_back("pack" + std::to_string(i));
            jobs[ArchivePath(v, names.back())] = GoodEntries(names.back(), 40);
        }
        const json expected = MakeArchives(jobs);
        List(names);

        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipefd[0]);
            int32_t* current = nullptr;
            if (v == Variant::Windows) {
                CUnzipStreamingAssets::GetInstance()->CheckUnzip({}, {});
                current = &CUnzipStreamingAssets::m_instance->mCurrent;
            } else {
                CCopyStreamingToLocal::GetInstance()->StartCopy({}, {});
                current = &CCopyStreamingToLocal::m_instance->mCurrent;
            }
            StepUntilReal([&] { return *current >= 1; });
            const char one = static_cast<char>(*current >= 1 && *current < 12 ? 1 : 0);
            if (write(pipefd[1], &one, 1) != 1) _exit(2);
            // The workers go on with what they hold until the kill lands.
            for (;;) pause();
        }
        close(pipefd[1]);
        char midway = 0;
        ASSERT_EQ(read(pipefd[0], &midway, 1), 1);
        close(pipefd[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(midway, 1) << "the child was not stopped in the middle";

        Restart(v);
        EXPECT_FALSE(KeyValue(v));
        EXPECT_EQ(Run(v), 1);
        EXPECT_EQ(KeyValue(v), "1");
        for (auto& [path, entries] : expected.items()) ExpectUnpacked(entries, Target(v));
        if (v == Variant::Windows) {
            for (const std::string& n : names) EXPECT_FALSE(fs::exists(ArchivePath(v, n))) << n;
        }
        // No temporary file of an interrupted write is left in the target.
        for (const auto& e : fs::recursive_directory_iterator(Target(v)))
            EXPECT_EQ(e.path().filename().string().find(".unzip-"), std::string::npos) << e.path();
    }
}

TEST_F(FirstRunUnpackingTest, NamesAreSplitIntoEightGroupsInOrder) {
    struct Case {
        int names;
        std::vector<size_t> sizes;
    } cases[] = {{10, {2, 2, 2, 2, 2, 0, 0, 0}},
                 {7, {1, 1, 1, 1, 1, 1, 1, 0}},
                 {16, {3, 3, 3, 3, 3, 1, 0, 0}},
                 {1, {1, 0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.names; ++i) names.push_back(std::to_string(i));
        const auto groups = CCopyStreamingToLocal::SplitGroups(names);
        std::vector<size_t> sizes;
        std::vector<std::string> flat;
        for (const auto& g : groups) {
            sizes.push_back(g.size());
            flat.insert(flat.end(), g.begin(), g.end());
        }
        EXPECT_EQ(sizes, c.sizes) << c.names;
        EXPECT_EQ(flat, names);
    }
}

TEST_F(FirstRunUnpackingTest, PhoneProgressCountsArchivesOnTheBar) {
    UsePlatform(Variant::Android);
    std::vector<std::string> names;
    json jobs;
    for (int i = 0; i < 10; ++i) {
        names.push_back("p" + std::to_string(i));
        jobs[ArchivePath(Variant::Android, names.back())] = GoodEntries(names.back(), 1);
    }
    MakeArchives(jobs);
    List(names);
    std::vector<std::string> tips;
    std::vector<float> values;
    bool done = false;
    CCopyStreamingToLocal::GetInstance()->StartCopy([&](const script::Value&) { done = true; }, {});
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    ASSERT_TRUE(bar->Exists());
    auto tip = [] { return launchertest::LabelText("ui_loadSlider", CLoadSlider::kTips); };
    EXPECT_EQ(tip(), CCopyStreamingToLocal::TIP);
    ASSERT_TRUE(StepUntilReal([&] {
        if (bar->Exists() && (tips.empty() || tips.back() != tip())) {
            tips.push_back(tip());
            values.push_back(bar->m_uiLoadProgress->GetValue());
        }
        return done;
    }));
    // The tip ends in "(current/total)" and the bar stands at current/total.
    for (size_t i = 1; i < tips.size(); ++i) {
        const std::string& t = tips[i];
        ASSERT_EQ(t.rfind(CCopyStreamingToLocal::TIP + "(", 0), 0u) << t;
        const int current = std::stoi(t.substr(CCopyStreamingToLocal::TIP.size() + 1));
        EXPECT_EQ(t.substr(t.size() - 4), "/10)");
        EXPECT_FLOAT_EQ(values[i], current / 10.0f);
    }
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("copyStreamingToLocal"), "1");
}

TEST_F(FirstRunUnpackingTest, BarValueFromCountsNeverFallsAndSurvivesAZeroTotal) {
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider")) << log.Dump();
    struct Row {
        double current, total;
        float rate, expect;
    } steps[] = {{0, 0, 1, 0.0f},  {3, 10, 1, 0.3f}, {2, 10, 1, 0.3f},  {5, 0, 1, 0.3f},
                 {0, -4, 1, 0.3f}, {5, 10, 1, 0.5f}, {12, 10, 1, 1.0f}, {1, 10, 1, 1.0f}};
    for (const Row& s : steps) {
        bar->UpdateProgress(s.current, s.total, s.rate);
        EXPECT_FLOAT_EQ(bar->m_lastProgress, s.expect) << s.current << "/" << s.total;
        EXPECT_FLOAT_EQ(bar->m_uiLoadProgress->GetTarget(), s.expect);
    }
}

}  // namespace
