// The settings file reaches the disk before it is renamed into place (and
// the folder after), and
// text that the UTF-8 file cannot hold is reported by key. The file calls
// are observed by wrapping fsync and rename in this test program (symbols
// here take precedence over the C library's for the whole program).

#include "system/core/settings/SettingsFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

using namespace settingstest;

namespace {

std::vector<std::string>* g_calls = nullptr;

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
    if (g_calls) g_calls->push_back("sync " + PathOfFd(fd));
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    if (g_calls) g_calls->push_back("sync " + PathOfFd(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    if (g_calls) g_calls->push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

class GameDataDurabilityTest : public SettingsFixture {
protected:
    void TearDown() override {
        g_calls = nullptr;
        SettingsFixture::TearDown();
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(GameDataDurabilityTest, TheFileIsOnDiskBeforeItIsRenamedIntoPlace) {
    Ship(nlohmann::ordered_json{{"bigVersion", 1}});
    GameData::getInstance()->Init();
    g_calls = &calls;
    GameData::getInstance()->Save("k", 2);
    g_calls = nullptr;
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
