// The settings an update brings are on disk before its switch record goes,
// and waiting for them holds up no frame. The settings file's flush is held
// in this test program (fsync wrapped here takes precedence over the C
// library's for the whole program) while it holds the new "miniVersion".

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "system/launcher/hotfix/HotfixFixture.h"
#include "system/launcher/hotfix/HotfixStage.h"

namespace {

using namespace hotfixtest;

// Holds flushes of a settings copy that holds `text` until opened (or 10 s).
struct SettingsFlushGate {
    std::string text;
    std::mutex m;
    std::condition_variable cv;
    bool open = false, held = false, timedOut = false;
    void Hold() {
        std::unique_lock<std::mutex> g(m);
        held = true;
        cv.notify_all();
        timedOut = !cv.wait_for(g, std::chrono::seconds(10), [&] { return open; }) || timedOut;
    }
    void Open() {
        std::lock_guard<std::mutex> g(m);
        open = true;
        cv.notify_all();
    }
    bool Held() {
        std::lock_guard<std::mutex> g(m);
        return held;
    }
};
std::atomic<SettingsFlushGate*> g_gate{nullptr};

std::string PathOfFd(int fd) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool Holds(int fd, const std::string& text) {
    std::string bytes(1 << 16, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    return n > 0 && bytes.substr(0, size_t(n)).find(text) != std::string::npos;
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    SettingsFlushGate* gate = g_gate.load();
    if (gate && PathOfFd(fd).find("/.data_game.txt.tmp-") != std::string::npos && Holds(fd, gate->text)) gate->Hold();
    return real(fd);
}

namespace {

class HotfixSettingsOrderTest : public HotfixFixture {
protected:
    void TearDown() override {
        if (SettingsFlushGate* gate = g_gate.exchange(nullptr)) gate->Open();
        HotfixFixture::TearDown();
    }
};

TEST_F(HotfixSettingsOrderTest, TheSwitchRecordStaysUntilTheNewVersionNumberIsOnDisk) {
    Version("1|3KB|7|1||1");
    Folders("ztvernew", 7);
    for (int i = 0; i < 12; ++i)
        Put("ztvernew", 7, i % 2 ? "lua" : "assets", "f" + std::to_string(i), "new " + std::to_string(i));
    Settings();
    SettingsFlushGate gate;
    gate.text = "\"miniVersion\":7";
    g_gate = &gate;
    Begin();
    ASSERT_TRUE(RunUntil([&] { return gate.Held() || Ended(); })) << log.Dump();
    ASSERT_TRUE(gate.Held()) << "the new version number was never written";
    // While the disk holds it, frames go on; the files are in place, the
    // record that finishes the switch at a next start stays, and the run has
    // not reported its end.
    // (Frames over a while: the workers that would take the record away
    // get their time.)
    for (int i = 0; i < 100; ++i) {
        Step(1, 0.1f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(gate.timedOut) << "a frame waited for the settings file";
    EXPECT_EQ(writable.Read("lua/f1"), "new 1");
    EXPECT_TRUE(fs::exists(HotfixStage::Root() + "commit.json"));
    EXPECT_FALSE(Ended());
    EXPECT_EQ(Local("miniVersion"), "7") << "a read sees the change at once";

    gate.Open();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    EXPECT_FALSE(reports.back().error);
    EXPECT_FALSE(fs::exists(HotfixStage::Root()));
    const json onDisk = json::parse(writable.Read("data_game.txt"), nullptr, false);
    EXPECT_EQ(onDisk.value("miniVersion", json()).dump(), "7");
}

}  // namespace
