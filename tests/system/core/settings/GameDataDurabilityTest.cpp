// The settings file reaches the disk before it is renamed into place (and
// the folder after), and
// text that the UTF-8 file cannot hold is reported by key. The file calls
// are observed by wrapping fsync and rename in this test program (symbols
// here take precedence over the C library's for the whole program).

#include "system/core/settings/SettingsFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

using namespace settingstest;

namespace {

std::vector<std::string>* g_calls = nullptr;

// Holds the settings file's first flush until opened (or 10 s passed), as a
// disk that is slow to answer would.
struct FlushGate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false, entered = false, timedOut = false;
    void Hold() {
        std::unique_lock<std::mutex> g(m);
        if (entered) return;  // only the first flush waits
        entered = true;
        cv.notify_all();
        timedOut = !cv.wait_for(g, std::chrono::seconds(10), [&] { return open; });
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::seconds(10), [&] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> g(m);
        open = true;
        cv.notify_all();
    }
};
std::atomic<FlushGate*> g_gate{nullptr};
std::mutex g_callsLock;

std::string PathOfFd(int fd) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("?");
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    const std::string path = PathOfFd(fd);
    if (FlushGate* gate = g_gate.load(); gate && path.find("/.data_game.txt.tmp-") != std::string::npos) gate->Hold();
    std::lock_guard<std::mutex> g(g_callsLock);
    if (g_calls) g_calls->push_back("sync " + path);
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    std::lock_guard<std::mutex> g(g_callsLock);
    if (g_calls) g_calls->push_back("sync " + PathOfFd(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    {
        std::lock_guard<std::mutex> g(g_callsLock);
        if (g_calls) g_calls->push_back(std::string("rename ") + from + " " + to);
    }
    return real(from, to);
}

namespace {

class GameDataDurabilityTest : public SettingsFixture {
protected:
    void TearDown() override {
        if (FlushGate* gate = g_gate.exchange(nullptr)) gate->Open();
        SettingsFixture::TearDown();
        std::lock_guard<std::mutex> g(g_callsLock);
        g_calls = nullptr;
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(GameDataDurabilityTest, TheFileIsOnDiskBeforeItIsRenamedIntoPlace) {
    Ship(nlohmann::ordered_json{{"bigVersion", 1}});
    GameData::getInstance()->Init();
    GameData::getInstance()->WaitForWrites();
    {
        std::lock_guard<std::mutex> g(g_callsLock);
        g_calls = &calls;
    }
    GameData::getInstance()->Save("k", 2);
    GameData::getInstance()->WaitForWrites();
    {
        std::lock_guard<std::mutex> g(g_callsLock);
        g_calls = nullptr;
    }
    const auto renamed =
        std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("rename ", 0) == 0; });
    ASSERT_NE(renamed, calls.end());
    const std::string target = writable + "/data_game.txt";
    ASSERT_GT(renamed->size(), target.size() + 1);
    ASSERT_EQ(renamed->substr(renamed->size() - target.size() - 1), " " + target) << *renamed;
    // The temporary is in the same folder, so the rename never crosses
    // file systems.
    const std::string tmp = renamed->substr(7, renamed->size() - 7 - target.size() - 1);
    EXPECT_EQ(fs::path(tmp).parent_path(), fs::path(writable)) << tmp;
    const std::string tmpReal = fs::canonical(writable).string() + "/" + fs::path(tmp).filename().string();
    const auto sync = std::find(calls.begin(), calls.end(), "sync " + tmpReal);
    EXPECT_LT(sync, renamed) << "no sync of " << tmpReal << " before the rename";
    // And the folder after it, so the rename itself survives a power cut.
    EXPECT_NE(std::find(renamed, calls.end(), "sync " + fs::canonical(writable).string()), calls.end());
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("k"), "2");
}

TEST_F(GameDataDurabilityTest, TextThatIsNotUtf8IsSavedWithAWarningNamingTheKey) {
    Ship(nlohmann::ordered_json{{"bigVersion", 1}});
    GameData* gd = GameData::getInstance();
    gd->Init();
    struct Case {
        std::string key, value;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"plain", "ascii", false},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", false},
        {"emoji", "\xF0\x9F\x98\x80", false},
        {"latin1", "caf\xE9", true},
        {"cut", "\xE4\xB8", true},
        {"overlong", "\xC0\xAF", true},
        {"surrogate", "\xED\xA0\x80", true},
        {"k\xFF", "ok", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        logs.clear();
        gd->Save(c.key, c.value);
        const bool warned = Logged(engine::LogType::Warning, "is not valid UTF-8");
        EXPECT_EQ(warned, c.warned);
        if (c.warned) {
            const std::string named =
                nlohmann::json(c.key).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
            EXPECT_TRUE(Logged(engine::LogType::Warning, named)) << named;
        }
    }
    // What reads back: the replacement character where bytes were bad.
    EXPECT_EQ(LocalFile()["latin1"], "caf\xEF\xBF\xBD");
    EXPECT_EQ(LocalFile()["chinese"], "\xE4\xB8\xAD\xE6\x96\x87");
}

// A disk that does not answer holds up no save: each counts in memory at once
// while the first write waits, the copies made meanwhile collapse into one
// write of the newest, and no older copy lands after it.
TEST_F(GameDataDurabilityTest, SavesWhileTheDiskIsSlowGoOnAndLandAsTheNewestCopy) {
    Ship(nlohmann::ordered_json{{"bigVersion", 1}});
    GameData* gd = GameData::getInstance();
    gd->Init();
    ASSERT_TRUE(gd->WaitForWrites());
    FlushGate gate;
    g_gate = &gate;
    {
        std::lock_guard<std::mutex> g(g_callsLock);
        g_calls = &calls;
    }
    gd->Save("n", 0);
    ASSERT_TRUE(gate.WaitEntered()) << "the first write never reached its flush";
    for (int i = 1; i <= 200; ++i) {
        gd->Save("n", i);
        gd->Save("m", -i);
        ASSERT_EQ(gd->GetLocalValue("n"), std::to_string(i));
    }
    gd->Delete("bigVersion");
    gd->Save("last", "yes");
    EXPECT_FALSE(gate.timedOut) << "a save waited for the disk";
    gate.Open();
    ASSERT_TRUE(gd->WaitForWrites());
    g_gate = nullptr;
    std::vector<std::string> renames;
    {
        std::lock_guard<std::mutex> g(g_callsLock);
        g_calls = nullptr;
        for (const std::string& c : calls)
            if (c.rfind("rename ", 0) == 0) renames.push_back(c);
    }
    // The held copy, then the newest: 402 changes, two writes.
    EXPECT_EQ(renames.size(), 2u);
    // Python reads what is on disk: the last values, and the deleted key gone.
    const std::string cmd =
        "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
        "print(d['n'], d['m'], d['last'], 'bigVersion' in d)\" '" +
        LocalPath() + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    const bool read = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(buf), "200 -200 yes False\n");
}
