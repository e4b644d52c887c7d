// An update of 2,000 files in processes killed with SIGKILL at seeded
// moments, then run again to its end. Each run is a process of its own (this
// test program again, on HotfixKillChild) that reads the settings from disk
// as a new start would.
// A killed run can never finish (one file of it hangs at the peer), so the
// kills always land inside the update; what is asserted is only the state
// each kill leaves and the end state, never where a kill landed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string_view>

#include "engine/Resources.h"
#include "system/launcher/hotfix/HotfixFixture.h"
#include "system/launcher/hotfix/HotfixStage.h"

extern char** environ;

namespace {

using namespace hotfixtest;

constexpr int kVersion = 5;
constexpr int kLua = 1000, kAssets = 980, kZips = 20, kZipEntries = 4;
constexpr int kFiles = kLua + kAssets + kZips;
// The child's line to the parent, and its first line.
constexpr int kChildFd = 3;
constexpr const char* kStartLine = "start\n";

struct Listed {
    std::string resource, name, md5;
};

class HotfixKillTest : public HotfixFixture {
protected:
    // Every file below a folder and its MD5, by md5sum.
    static std::map<std::string, std::string> Hashes(const std::string& folder) {
        std::map<std::string, std::string> out;
        if (!fs::exists(folder)) return out;
        const std::string cmd = "cd '" + folder + "' && find . -type f -print0 | xargs -0 -r md5sum";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char line[4096];
        while (fgets(line, sizeof line, p)) {
            std::string s(line);
            if (s.size() < 36) continue;
            std::string name = s.substr(34);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            if (name.rfind("./", 0) == 0) name = name.substr(2);
            out[name] = s.substr(0, 32);
        }
        pclose(p);
        return out;
    }

    // The peer's own lists of the version.
    std::vector<Listed> PeerLists() {
        std::vector<Listed> out;
        for (const char* resource : {"assets", "lua"}) {
            engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(
                "http://" + host + "/data/ztvernew/a/" + std::to_string(kVersion) + "/" + resource + "/_FileList.txt");
            req->SendBlocking();
            EXPECT_TRUE(req->IsSuccess()) << req->GetError();
            std::istringstream lines(req->GetText());
            for (std::string line; std::getline(lines, line);) {
                const size_t a = line.find('|'), b = line.rfind('|');
                if (a == std::string::npos || a == b) continue;
                out.push_back({resource, line.substr(0, a), line.substr(b + 1)});
            }
        }
        return out;
    }

    // What the scripts and bundles of the writable folder hold: "lua/..." and
    // "assets/..." with their MD5s.
    std::map<std::string, std::string> LiveHashes() {
        std::map<std::string, std::string> out;
        for (const char* folder : {"lua", "assets"})
            for (const auto& [name, md5] : Hashes(writable.File(folder))) out[std::string(folder) + "/" + name] = md5;
        return out;
    }
    static int Differences(const std::map<std::string, std::string>& have,
                           const std::map<std::string, std::string>& want, const std::string& what) {
        int n = 0;
        for (const auto& [path, md5] : want) {
            auto it = have.find(path);
            if (it != have.end() && it->second == md5) continue;
            if (++n <= 5) ADD_FAILURE() << path << (it == have.end() ? " is missing from " : " differs from ") << what;
        }
        for (const auto& [path, md5] : have)
            if (!want.count(path) && ++n <= 5) ADD_FAILURE() << path << " is not in " << what;
        return n;
    }

    json SettingsOnDisk() {
        std::ifstream in(GlobalPath::PATH_GAME_DATA_ROOT());
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false);
    }

    // A child running the update with unpaced frames (HotfixKillChild below):
    // it writes the files stored so far and the pass's size ("stored all\n")
    // whenever they change, and at the end "end <fraction-1 reports> <errors>
    // <reports after the end>".
    pid_t StartRun(int& out) { return StartChild("run", out); }

    // This test program again, on the child test alone, with this fixture's
    // folders and peer: a fresh process, as a start after a kill is, that
    // shares no thread, lock or connection with whatever ran here before.
    // Returns once the child is about to read the settings, so that the
    // waits before a kill count from there; out reads its lines.
    pid_t StartChild(const std::string& role, int& out) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return -1;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("GTEST_", 0) != 0) env.emplace_back(*e);
        env.push_back("GAME_HOTFIX_CHILD=" + role);
        env.push_back("GAME_HOTFIX_CHILD_WRITABLE=" + writable.Path());
        env.push_back("GAME_HOTFIX_CHILD_READONLY=" + readonly.Path());
        env.push_back("GAME_HOTFIX_CHILD_RESOURCES=" + resources.Path());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=HotfixKillChild.DISABLED_RunsOnce";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
        const std::string logFile = childLogs.File("children.log");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(rc);
            return -1;
        }
        // Exactly the start line, so that nothing after it is taken from
        // the caller's reads.
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line != kStartLine && std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(out, &c, 1) != 1) break;
            line += c;
            if (std::string_view(kStartLine).rfind(line, 0) != 0) break;
        }
        EXPECT_EQ(line, kStartLine) << "the child did not start: " << ChildLog();
        return pid;
    }

    // The end of what the children wrote to their standard output and error.
    std::string ChildLog() const {
        const std::string text = childLogs.Read("children.log");
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }

    // Lines from the child until pred says stop, the child ends or time runs out.
    static bool ReadUntil(int fd, std::string& buffer, const std::function<bool(const std::string&)>& pred,
                          int maxMs = 40000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                if (pred(line)) return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
        return false;
    }

    support::TempDir childLogs{"gametest-hotfix-children"};
};

// The child side of StartChild: the parent's folders and peer, and one role.
// "run": a start's hot update, unpaced, telling the parent what it stored;
// "recover": only the switch a start finishes before anything reads files.
class HotfixKillChild : public HotfixFixture {
protected:
    void SetUp() override {
        // The launcher's views go into this process's own folder first, so a
        // kill never leaves a torn copy of them in the parent's.
        SetUpWithoutPeer();
        const char* w = std::getenv("GAME_HOTFIX_CHILD_WRITABLE");
        const char* r = std::getenv("GAME_HOTFIX_CHILD_READONLY");
        const char* res = std::getenv("GAME_HOTFIX_CHILD_RESOURCES");
        ASSERT_TRUE(w && r && res) << "runs as a child of HotfixKillTest only";
        engine::Application::SetPersistentDataPath(w);
        engine::Application::SetStreamingAssetsPath(r);
        engine::Application::SetDataPath(r);
        engine::Resources::SetRoot(res);
    }
};

TEST_F(HotfixKillChild, DISABLED_RunsOnce) {
    const std::string role = std::getenv("GAME_HOTFIX_CHILD") ? std::getenv("GAME_HOTFIX_CHILD") : "";
    const auto say = [](const std::string& s) {
        if (::write(kChildFd, s.data(), s.size()) != ssize_t(s.size())) ::_exit(4);
    };
    say(kStartLine);
    // A new start reads the settings the killed runs left.
    GameData::ResetForTests();
    GameData::getInstance()->Init();
    if (role == "recover") ::_exit(HotfixStage::Recover() ? 0 : 5);
    ASSERT_EQ(role, "run");
    CHotfixManagerNew::ResetForTests();
    Begin();
    size_t lastStored = SIZE_MAX, lastAll = SIZE_MAX;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Ended() && std::chrono::steady_clock::now() < end) {
        Step(1, 1.0f / 30);
        if (CHotfixManagerNew* m = CHotfixManagerNew::m_instance.get()) {
            if (m->m_hasDownCount != lastStored || m->m_allFiles.size() != lastAll) {
                lastStored = m->m_hasDownCount;
                lastAll = m->m_allFiles.size();
                say(std::to_string(lastStored) + " " + std::to_string(lastAll) + "\n");
            }
        }
    }
    Step(3);  // nothing more may be reported
    int finals = 0, errors = 0, after = 0;
    for (const Report& rep : reports) {
        if (finals + errors > 0) ++after;
        if (rep.error)
            ++errors;
        else if (rep.progress >= 1)
            ++finals;
    }
    say("end " + std::to_string(finals) + " " + std::to_string(errors) + " " + std::to_string(after) + "\n");
    ::_exit(0);
}

TEST_F(HotfixKillTest, AnUpdateKilledAtRandomMomentsFinishesWhenRunAgain) {
    const unsigned seed = [] {
        const char* s = std::getenv("GAME_TEST_SEED");
        return s ? unsigned(std::strtoul(s, nullptr, 10)) : 2101u;
    }();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> small(200, 6000);

    // The version: scripts, bundles (a few of 1 MB, hashed off the main
    // thread) and zips of scripts unpacked beside themselves.
    Version("1|3KB|" + std::to_string(kVersion) + "|1||1");
    Folders("ztvernew", kVersion);
    std::map<std::string, std::string> oldBytes;  // "lua/name" -> what an earlier version left
    const auto bytes = [&](size_t n, int salt) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = char((rng() >> 7) ^ unsigned(salt));
        return s;
    };
    for (int i = 0; i < kLua; ++i) {
        const std::string name = "m" + std::to_string(i % 40) + "/s" + std::to_string(i) + ".lua";
        const std::string data = bytes(size_t(small(rng)), i);
        Put("ztvernew", kVersion, "lua", name, data);
        if (i % 7 == 0) writable.Write("lua/" + name, data);  // current already
        if (i % 7 == 1) {
            writable.Write("lua/" + name, "old " + name);
            oldBytes["lua/" + name] = "old " + name;
        }
    }
    for (int i = 0; i < kAssets; ++i) {
        const std::string name = "b" + std::to_string(i % 30) + "/a" + std::to_string(i) + ".ab";
        const size_t n = i % 245 == 0 ? 1024 * 1024 : size_t(small(rng)) * 3;
        Put("ztvernew", kVersion, "assets", name, bytes(n, i));
        if (i % 5 == 2) {
            writable.Write("assets/" + name, "stale " + name);
            oldBytes["assets/" + name] = "stale " + name;
        }
    }
    std::map<std::string, std::string> entries;  // "lua/z3/e1.lua" -> its bytes
    for (int z = 0; z < kZips; ++z) {
        support::TempDir src{"gametest-zipsrc"};
        for (int e = 0; e < kZipEntries; ++e) {
            const std::string name = "z" + std::to_string(z) + "/e" + std::to_string(e) + ".lua";
            entries["lua/" + name] = bytes(size_t(small(rng)) * 20, z * 10 + e);
            src.Write(name, entries["lua/" + name]);
        }
        const std::string zip = content.File(Dir("ztvernew", kVersion, "lua") + "pack" + std::to_string(z) + ".zip");
        const std::string cmd = "cd '" + src.Path() + "' && zip -q -r -P 'kq3&95!81b6073*W2&^47' '" + zip + "' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // As a run killed after storing it left it: in place, not unpacked.
        if (z == 0) writable.Write("lua/pack0.zip", content.Read(Dir("ztvernew", kVersion, "lua") + "pack0.zip"));
    }
    // Enough tries that the files failing every time never end a run.
    Settings({{"hotfix_file_tries", 1000}});
    const std::vector<Listed> listed = PeerLists();
    ASSERT_EQ(listed.size(), size_t(kFiles));

    // Until the update is complete, what is in place stays as it was: no
    // file of it is new, torn or gone.
    const std::map<std::string, std::string> before = LiveHashes();
    ASSERT_FALSE(oldBytes.empty());
    const auto checkAfterKill = [&](int kill) {
        SCOPED_TRACE("after kill " + std::to_string(kill));
        EXPECT_EQ(Differences(LiveHashes(), before, "the version before the update"), 0);
        const json s = SettingsOnDisk();
        ASSERT_TRUE(s.is_object()) << "the settings are unreadable";
        EXPECT_EQ(s.value("miniVersion", json()).dump(), "0");
    };

    // Kills: the first within a seeded time of the start (lists, the check
    // of present files, the first downloads), the others a little after a
    // seeded share of the pass is stored.
    std::uniform_real_distribution<double> share(0.1, 0.5);
    std::uniform_int_distribution<int> jitterUs(0, 20000), firstUs(0, 300000);
    const int kills = 4;
    std::vector<json> versionRequests;  // of every run
    for (int kill = 0; kill < kills; ++kill) {
        // One file this run must fetch never answers, so the run cannot
        // reach its end (zips in place are only unpacked, never fetched).
        std::vector<std::string> toFetch;
        const std::map<std::string, std::string> have = Hashes(writable.Path());
        for (const Listed& f : listed) {
            const std::string path = f.resource + "/" + f.name;
            auto it = have.find(path);
            if (path.find(".zip") == std::string::npos && (it == have.end() || it->second != f.md5))
                toFetch.push_back(path);
        }
        ASSERT_FALSE(toFetch.empty());
        const std::string folder = "/data/ztvernew/a/" + std::to_string(kVersion) + "/";
        Call({{"op", "clear"}});
        Fault(folder + toFetch[rng() % toFetch.size()], json::array({{{"kind", "hang"}, {"times", -1}}}));
        // Some answers are wrong or cut short, a few of them every time:
        // nothing of them may ever stand in a file's place.
        for (int i = 0; i < 40; ++i) {
            json rule = {{"kind", i % 2 ? "wrong" : "truncate"}};
            if (i < 10) rule["times"] = -1;
            Fault(folder + toFetch[rng() % toFetch.size()], json::array({rule}));
        }
        const double at = share(rng);
        const int waitUs = kill == 0 ? firstUs(rng) : jitterUs(rng);
        int fd = -1;
        const pid_t pid = StartRun(fd);
        ASSERT_GT(pid, 0);
        std::string buffer;
        const bool reached = ReadUntil(fd, buffer, [&](const std::string& line) {
            if (kill == 0 || line.rfind("end", 0) == 0) return true;
            size_t stored = 0, all = 0;
            std::istringstream(line) >> stored >> all;
            return all > 0 && double(stored) >= at * double(all);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fd);
        ASSERT_TRUE(reached) << "run " << kill << " made no progress: " << log.Dump();
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << kill << " ended by itself (" << buffer << ")";
        checkAfterKill(kill);
        for (const json& r : Requests("/zt/version")) versionRequests.push_back(r);
    }

    // The run to the end.
    Call({{"op", "clear"}});
    int fd = -1;
    const pid_t pid = StartRun(fd);
    std::string buffer, endLine;
    ReadUntil(
        fd, buffer,
        [&](const std::string& line) {
            if (line.rfind("end", 0) != 0) return false;
            endLine = line;
            return true;
        },
        50000);
    int status = 0;
    if (endLine.empty()) ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(endLine, "end 1 0 0") << "one fraction-1 report, nothing after it";

    // Every file is the peer's, zips unpacked and removed, nothing temporary left.
    const std::map<std::string, std::string> have = Hashes(writable.Path());
    int wrong = 0;
    for (const Listed& f : listed) {
        const std::string path = f.resource + "/" + f.name;
        const bool zip = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
        const bool ok = zip ? !have.count(path) : have.count(path) && have.at(path) == f.md5;
        if (!ok && ++wrong <= 5) ADD_FAILURE() << path;
    }
    EXPECT_EQ(wrong, 0);
    for (const auto& [path, data] : entries) EXPECT_EQ(writable.Read(path), data) << path;
    for (const auto& [path, md5] : have)
        EXPECT_TRUE(path.find(".hotfix") == std::string::npos && path.find(".download") == std::string::npos) << path;
    EXPECT_FALSE(fs::exists(writable.File("hotfix_stage"))) << "the stage stays after the switch";
    // "miniVersion" was saved at the end of the last run only: every run,
    // that one too, asked from 0.
    EXPECT_EQ(SettingsOnDisk().value("miniVersion", json()).dump(), std::to_string(kVersion));
    const size_t killedAsked = versionRequests.size();
    for (const json& r : Requests("/zt/version")) versionRequests.push_back(r);
    EXPECT_EQ(versionRequests.size(), killedAsked + 1);
    for (const json& r : versionRequests)
        EXPECT_NE(r["query"].get<std::string>().find("&lastsvn=0&"), std::string::npos) << r["query"];
}

// Kills that may land anywhere, the switch included, each followed by a start
// the server refuses to update: that start runs on one whole version, the old
// one with "miniVersion" 0 or the new one with its "miniVersion", never a mix.
TEST_F(HotfixKillTest, AStartAfterAKillThatCannotUpdateSeesOneWholeVersion) {
    std::mt19937 rng(4409);
    constexpr int kPlain = 400, kRounds = 6;
    Version("1|3KB|" + std::to_string(kVersion) + "|1||1");
    Folders("ztvernew", kVersion);
    std::map<std::string, std::string> oldFiles;  // path -> bytes in place before the update
    for (int i = 0; i < kPlain; ++i) {
        const std::string resource = i % 3 ? "lua" : "assets";
        const std::string name = "d" + std::to_string(i % 25) + "/f" + std::to_string(i) + (i % 3 ? ".lua" : ".ab");
        Put("ztvernew", kVersion, resource, name, "new " + name + std::string(size_t(rng() % 3000), 'n'));
        oldFiles[resource + "/" + name] = "old " + name;
    }
    support::TempDir src{"gametest-zipsrc"};
    for (int e = 0; e < 3; ++e) {
        const std::string name = "z/e" + std::to_string(e) + ".lua";
        src.Write(name, "new entry " + std::to_string(e));
        oldFiles["lua/" + name] = "old entry";
    }
    const std::string zip = content.File(Dir("ztvernew", kVersion, "lua") + "pack.zip");
    ASSERT_EQ(std::system(("cd '" + src.Path() + "' && zip -q -r -P 'kq3&95!81b6073*W2&^47' '" + zip + "' .").c_str()),
              0);
    // The new version as the peer and Info-ZIP's input say, not as we store it.
    std::map<std::string, std::string> newer;
    for (const Listed& f : PeerLists())
        if (f.name != "pack.zip") newer[f.resource + "/" + f.name] = f.md5;
    for (const auto& [name, md5] : Hashes(src.Path())) newer["lua/" + name] = md5;
    ASSERT_EQ(newer.size(), size_t(kPlain + 3));

    std::uniform_real_distribution<double> share(0.6, 1.0);
    std::uniform_int_distribution<int> jitterUs(0, 60000), switchUs(0, 30000);
    int landed[3] = {0, 0, 0};  // kills before, inside and after the switch (told, not asserted)
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The old version in place, nothing staged.
        for (const char* folder : {"lua", "assets", "hotfix_stage"}) fs::remove_all(writable.File(folder));
        for (const auto& [path, bytes] : oldFiles) writable.Write(path, bytes);
        const std::map<std::string, std::string> old = LiveHashes();
        Permission({{"res", 0}});
        Settings();
        const double at = share(rng);
        int fd = -1;
        const pid_t pid = StartRun(fd);
        ASSERT_GT(pid, 0);
        std::string buffer;
        ReadUntil(fd, buffer, [&](const std::string& line) {
            if (line.rfind("end", 0) == 0) return true;
            size_t stored = 0, all = 0;
            std::istringstream(line) >> stored >> all;
            // Every other round waits for the last file, so that the kill
            // may land in the switch that follows it.
            return all > 0 && (round % 2 ? stored + 1 >= all : double(stored) >= at * double(all));
        });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 2 ? switchUs(rng) : jitterUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fd);
        const bool midSwitch = fs::exists(writable.File("hotfix_stage/commit.json"));
        landed[midSwitch ? 1 : SettingsOnDisk().value("miniVersion", json()).dump() == "0" ? 0 : 2]++;

        // The next start: the server refuses, so nothing is fetched. A child
        // as well: this process keeps no connection a killed child shared.
        Permission({{"res", 1}});
        const pid_t next = StartRun(fd);
        ASSERT_GT(next, 0);
        buffer.clear();
        std::string endLine;
        ReadUntil(fd, buffer, [&](const std::string& line) {
            if (line.rfind("end", 0) != 0) return false;
            endLine = line;
            return true;
        });
        if (endLine.empty()) ::kill(next, SIGKILL);
        ASSERT_EQ(::waitpid(next, &status, 0), next);
        ::close(fd);
        EXPECT_EQ(endLine, "end 1 0 0") << "one report of 1 (nothing to do), nothing after it";
        const std::map<std::string, std::string> have = LiveHashes();
        const std::string mini = SettingsOnDisk().value("miniVersion", json()).dump();
        if (mini == "0") {
            EXPECT_EQ(Differences(have, old, "the old version"), 0);
        } else {
            EXPECT_EQ(mini, std::to_string(kVersion));
            EXPECT_EQ(Differences(have, newer, "the new version"), 0);
            EXPECT_FALSE(fs::exists(writable.File("hotfix_stage")));
        }
    }
    std::printf("kills before the switch %d, inside it %d, after it %d\n", landed[0], landed[1], landed[2]);
}

// Kills inside the switch itself (the moves into place), each followed by a
// start that cannot update: that start finishes the switch, so the new
// version runs whole, with its "miniVersion" and without what it removes.
TEST_F(HotfixKillTest, AKillInsideTheSwitchIsFinishedByTheNextStart) {
    constexpr int kFiles = 1500, kRounds = 4;
    std::mt19937 rng(7717);
    support::TempDir fresh{"gametest-newversion"};
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = (i % 3 ? "lua/m" : "assets/b") + std::to_string(i % 40) + "/f" + std::to_string(i);
        fresh.Write(path, "new " + path + std::string(size_t(rng() % 2000), 'n'));
    }
    std::map<std::string, std::string> newer;
    for (const auto& [path, md5] : Hashes(fresh.Path())) newer[path] = md5;
    std::uniform_int_distribution<int> killUs(0, 40000);
    int killed = 0, inside = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const char* folder : {"lua", "assets", "hotfix_stage"}) fs::remove_all(writable.File(folder));
        for (const auto& [path, md5] : newer) writable.Write(path, "old " + path);
        writable.Write("lua/packed.zip", "a zip the new version unpacked");
        Settings();
        fs::copy(fresh.Path(), HotfixStage::Root(), fs::copy_options::recursive);
        std::string error;
        ASSERT_TRUE(HotfixStage::Commit({{"miniVersion", kVersion}}, {writable.File("lua/packed.zip")}, &error))
            << error;
        int fd = -1;
        const pid_t pid = StartChild("recover", fd);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(killUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fd);
        killed += WIFSIGNALED(status);
        inside += WIFSIGNALED(status) && fs::exists(writable.File("hotfix_stage/commit.json"));

        Permission({{"res", 1}});
        const pid_t next = StartRun(fd);
        ASSERT_GT(next, 0);
        std::string buffer, endLine;
        ReadUntil(fd, buffer, [&](const std::string& line) {
            if (line.rfind("end", 0) != 0) return false;
            endLine = line;
            return true;
        });
        if (endLine.empty()) ::kill(next, SIGKILL);
        ASSERT_EQ(::waitpid(next, &status, 0), next);
        ::close(fd);
        EXPECT_EQ(endLine, "end 1 0 0");
        EXPECT_EQ(Differences(LiveHashes(), newer, "the new version"), 0);
        EXPECT_EQ(SettingsOnDisk().value("miniVersion", json()).dump(), std::to_string(kVersion));
        EXPECT_FALSE(fs::exists(writable.File("hotfix_stage")));
    }
    std::printf("kills inside the switch %d of %d (%d rounds)\n", inside, killed, kRounds);
}

// First starts (no local settings yet) killed within their first moments,
// where the settings are first written: afterwards the settings file is
// either not there yet or a whole JSON object, never unreadable; the two
// are counted apart. A start after the last kill runs to its end.
TEST_F(HotfixKillTest, FirstStartsKilledEarlyLeaveTheSettingsMissingOrWhole) {
    const unsigned seed = [] {
        const char* s = std::getenv("GAME_TEST_SEED");
        return s ? unsigned(std::strtoul(s, nullptr, 10)) : 3301u;
    }();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Version("1|3KB|" + std::to_string(kVersion) + "|1||1");
    Folders("ztvernew", kVersion);
    for (int i = 0; i < 50; ++i)
        Put("ztvernew", kVersion, "lua", "f" + std::to_string(i) + ".lua", "return " + std::to_string(i));
    Settings();
    const std::string local = GlobalPath::PATH_GAME_DATA_ROOT();
    const std::string folder = "/data/ztvernew/a/" + std::to_string(kVersion) + "/lua/";
    std::uniform_int_distribution<int> waitUs(0, 80000);
    int missing = 0, whole = 0, unreadable = 0;
    for (int kill = 0; kill < 12; ++kill) {
        fs::remove(local);
        Call({{"op", "clear"}});
        Fault(folder + "f7.lua", json::array({{{"kind", "hang"}, {"times", -1}}}));
        int fd = -1;
        const pid_t pid = StartRun(fd);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fd);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << kill << " ended by itself";
        if (!fs::exists(local)) {
            ++missing;
            continue;
        }
        if (SettingsOnDisk().is_object())
            ++whole;
        else
            ADD_FAILURE() << "run " << kill << " left the settings unreadable (" << ++unreadable << ")";
    }
    RecordProperty("settings_missing", missing);
    RecordProperty("settings_whole", whole);
    EXPECT_EQ(missing + whole, 12);

    Call({{"op", "clear"}});
    int fd = -1;
    const pid_t pid = StartRun(fd);
    std::string buffer, endLine;
    ReadUntil(fd, buffer, [&](const std::string& line) {
        if (line.rfind("end", 0) != 0) return false;
        endLine = line;
        return true;
    });
    int status = 0;
    if (endLine.empty()) ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(fd);
    EXPECT_EQ(endLine, "end 1 0 0");
    EXPECT_TRUE(SettingsOnDisk().is_object());
    EXPECT_EQ(writable.Read("lua/f7.lua"), "return 7");
}

}  // namespace
