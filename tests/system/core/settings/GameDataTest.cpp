#include "system/core/settings/SettingsFixture.h"

#include "support/FileSizeCap.h"

using namespace settingstest;
using nlohmann::ordered_json;

namespace {

class GameDataTest : public SettingsFixture {
protected:
    GameData& gd() { return *GameData::getInstance(); }
    ordered_json shipped = {
        {"bigVersion", 3},        {"bundleVersionCode", 5}, {"hotfix_flag", true}, {"debug_log_local", false},
        {"auditVersion", "1.2a"}, {"ratio", 1.5},           {"neg", -7},           {"nothing", nullptr}};
};

// Python's json module reads the file we wrote.
std::string PythonReads(const std::string& path, const std::string& key) {
    std::string cmd =
        "python3 -c \"import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); "
        "print(repr(d.get(sys.argv[2],'<absent>')))\" '" +
        path + "' '" + key + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST_F(GameDataTest, ValuesReadBackAsText) {
    Ship(shipped);
    bool called = false;
    gd().Init([&] { called = true; });
    EXPECT_TRUE(called);
    struct Case {
        const char* key;
        std::optional<std::string> text;
    } cases[] = {{"hotfix_flag", "True"},
                 {"debug_log_local", "False"},
                 {"bigVersion", "3"},
                 {"bundleVersionCode", "5"},
                 {"auditVersion", "1.2a"},
                 {"ratio", "1.5"},
                 {"neg", "-7"},
                 {"nothing", std::nullopt},
                 {"absent", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(gd().GetLocalValue(c.key), c.text);
        EXPECT_EQ(gd().GetSourceValue(c.key), c.text);
    }
    // The number 5 and the text "5" are the same setting to a reader.
    gd().Save("bundleVersionCode", "5");
    EXPECT_EQ(gd().GetLocalValue("bundleVersionCode"), "5");
}

// Without a local file the local and shipped settings are one dictionary
// until the next start; the file is written with the shipped values.
TEST_F(GameDataTest, FirstStartSharesTheShippedDictionary) {
    Ship(shipped);
    ASSERT_FALSE(fs::exists(LocalPath()));
    gd().Init();
    ASSERT_TRUE(fs::exists(LocalPath()));
    EXPECT_EQ(PythonReads(LocalPath(), "bigVersion"), "3");
    EXPECT_EQ(PythonReads(LocalPath(), "hotfix_flag"), "True");
    for (auto& [k, v] : shipped.items()) {
        EXPECT_EQ(gd().GetLocalValue(k).has_value(), !v.is_null()) << k;  // two misses would also be equal
        EXPECT_EQ(gd().GetLocalValue(k), gd().GetSourceValue(k)) << k;
    }

    gd().Save("copyStreamingToLocal", 1);
    EXPECT_EQ(gd().GetSourceValue("copyStreamingToLocal"), "1");
    gd().Delete("auditVersion");
    EXPECT_EQ(gd().GetSourceValue("auditVersion"), std::nullopt);

    // Next start: the file is the local copy, the resource the shipped one.
    GameData::ResetForTests();
    gd().Init();
    EXPECT_EQ(gd().GetLocalValue("copyStreamingToLocal"), "1");
    EXPECT_EQ(gd().GetSourceValue("copyStreamingToLocal"), std::nullopt);
    EXPECT_EQ(gd().GetSourceValue("auditVersion"), "1.2a");
    EXPECT_EQ(gd().GetLocalValue("auditVersion"), std::nullopt);
}

TEST_F(GameDataTest, EveryChangeRewritesTheFileAtomically) {
    Ship(shipped);
    gd().Init();
    gd().Save("n", 1);
    EXPECT_EQ(PythonReads(LocalPath(), "n"), "1");
    // Delete of an absent key still rewrites the file.
    WriteFile(LocalPath(), "{\"stale\": 1}");
    gd().Delete("not-there");
    EXPECT_EQ(PythonReads(LocalPath(), "stale"), "'<absent>'");
    EXPECT_EQ(PythonReads(LocalPath(), "n"), "1");
    for (auto& e : fs::directory_iterator(fs::path(LocalPath()).parent_path()))  // no temporary left
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // The file starts with "{", no byte-order mark.
    EXPECT_EQ(ReadFile(LocalPath()).substr(0, 1), "{");

    // A write that cannot complete leaves the last good copy in place.
    {
        const support::FileSizeCap nothingFits(1);
        gd().Save("n", 2);
    }
    EXPECT_TRUE(Logged(engine::LogType::Error, "GameData.WriteFile failed"));
    EXPECT_EQ(PythonReads(LocalPath(), "n"), "1");
}

TEST_F(GameDataTest, DamagedLocalCopyIsKeptAsideAndReplaced) {
    Ship(shipped);
    const char* damaged[] = {"{\"bigVersion\": 3, \"half", "[1, 2]", ""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        GameData::ResetForTests();
        fs::remove(GameData::DamagedCopyPath());
        WriteFile(LocalPath(), text);
        logs.clear();
        gd().Init();
        EXPECT_TRUE(Logged(engine::LogType::Error, "could not be read as a JSON object"));
        EXPECT_EQ(ReadFile(GameData::DamagedCopyPath()), text);
        EXPECT_EQ(gd().GetLocalValue("bigVersion"), "3");
        EXPECT_EQ(PythonReads(LocalPath(), "bigVersion"), "3");
    }
}

// A local copy nested 50,000 levels deep is damaged like any unreadable
// one; at the limit it is still read.
TEST_F(GameDataTest, LocalCopyNestedTooDeepIsKeptAsideAndReplaced) {
    Ship(shipped);
    auto nested = [](int levels) {
        return "{\"bigVersion\": 9, \"deep\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    const std::string deep = nested(50000);
    WriteFile(LocalPath(), deep);
    gd().Init();
    EXPECT_TRUE(Logged(engine::LogType::Error, "nested deeper than 256 levels"));
    EXPECT_EQ(ReadFile(GameData::DamagedCopyPath()), deep);
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "3");
    gd().Save("n", 1);
    EXPECT_EQ(PythonReads(LocalPath(), "n"), "1");

    GameData::ResetForTests();
    WriteFile(LocalPath(), nested(256));
    gd().Init();
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "9");
    gd().Save("n", 2);
    EXPECT_EQ(PythonReads(LocalPath(), "n"), "2");

    // The shipped copy is held to the same limit.
    GameData::ResetForTests();
    Ship(nested(300));
    gd().Init();
    EXPECT_TRUE(Logged(engine::LogType::Error, "shipped settings txt/data_game cannot be used: nested deeper"));
    EXPECT_EQ(gd().GetSourceValue("bigVersion"), std::nullopt);
}

TEST_F(GameDataTest, MissingShippedResourceStillReadsTheLocalCopy) {
    WriteFile(LocalPath(), "{\"bigVersion\": 9}");
    gd().Init();
    EXPECT_TRUE(Logged(engine::LogType::Error, "Load Path: txt/data_gamefail."));
    EXPECT_EQ(gd().GetSourceValue("bigVersion"), std::nullopt);
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "9");
    // Nothing to share: saving works on the local copy alone.
    gd().Save("k", "v");
    EXPECT_EQ(gd().GetSourceValue("k"), std::nullopt);
}

// After a first run the local copy wins: a shipped edit is named once, with
// the local file whose values stand; keys only one copy has, and the versions
// the client keeps in the local copy itself, are no difference.
TEST_F(GameDataTest, ShippedEditsTheLocalCopyOverridesAreSaidOnce) {
    Ship(shipped);
    gd().Init();
    EXPECT_TRUE(Logged(engine::LogType::Log,
                       "GameData: no local copy yet; " + LocalPath() + " starts from the shipped txt/data_game"));
    EXPECT_TRUE(gd().ShippedDifferences().empty());
    gd().Save("own", 1);
    ordered_json edited = shipped;
    edited["debug_log_local"] = true;
    edited["ratio"] = 2;
    edited["auditVersion"] = "9";  // bookkeeping
    edited["added"] = "new";       // not in the local copy
    GameData::ResetForTests();
    Ship(edited);
    gd().Init();
    EXPECT_TRUE(Logged(engine::LogType::Log, "GameData: the settings in use are the local copy " + LocalPath()));
    EXPECT_EQ(gd().ShippedDifferences(), (std::vector<std::string>{"debug_log_local", "ratio"}));
    gd().ReportShippedDifferences();
    gd().ReportShippedDifferences();
    EXPECT_EQ(LoggedCount(engine::LogType::Warning, "GameData: the shipped txt/data_game differs from the local copy " +
                                                        LocalPath() + " in debug_log_local, ratio; the local values"),
              1);
    EXPECT_EQ(gd().GetLocalValue("debug_log_local"), "False");  // behaviour unchanged: the local copy stands
    gd().ReplaceSourceToLocal();
    EXPECT_TRUE(gd().ShippedDifferences().empty());
    // A start after the local copy took the shipped values has nothing to say.
    gd().Init();
    gd().ReportShippedDifferences();
    EXPECT_EQ(LoggedCount(engine::LogType::Warning, "differs from the local copy"), 1);
}

TEST_F(GameDataTest, ReplaceSourceToLocalDropsLocalOnlyKeys) {
    Ship(shipped);
    WriteFile(LocalPath(), "{\"bigVersion\": 2, \"copyStreamingToLocal\": 1, \"dev_step_10\": 10}");
    gd().Init();
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "2");
    gd().ReplaceSourceToLocal();
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "3");
    EXPECT_EQ(gd().GetLocalValue("copyStreamingToLocal"), std::nullopt);
    EXPECT_EQ(PythonReads(LocalPath(), "dev_step_10"), "'<absent>'");
    gd().Save("x", true);
    EXPECT_EQ(gd().GetSourceValue("x"), "True");  // shared again
}

// The Windows player reads and writes the one writable copy, so a value
// saved in a run survives into the next start. A copy shipped beside the
// player's data seeds it once.
TEST_F(GameDataTest, WindowsPlayerKeepsSavedValuesAcrossStarts) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    Ship(shipped);
    WriteFile(readonly + "/data_game.txt", "{\"bigVersion\": 4, \"packgeType\": 7}");
    gd().Init();
    EXPECT_EQ(gd().GetLocalValue("bigVersion"), "4");
    EXPECT_EQ(PythonReads(LocalPath(), "packgeType"), "7");
    gd().Save("unzipStreamingAssets", 1);
    GameData::ResetForTests();
    gd().Init();
    EXPECT_EQ(gd().GetLocalValue("unzipStreamingAssets"), "1");
    EXPECT_TRUE(GlobalPath::CheckDataGamePath());
}
