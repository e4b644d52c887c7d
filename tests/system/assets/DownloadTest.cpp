// On-demand batches and the fallback download against the Python HTTP peer.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "support/HttpPeer.h"
#include "system/assets/AssetsFixture.h"

using namespace assetstest;

namespace {

class DownloadTest : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        ASSERT_TRUE(peer.Ok());
        Settings({{"content_host", peer.HostPort()}, {"fallback_cdn_host", peer.HostPort()}});
        queue = CAssetLoaderManager::getInstance();
        ASSERT_NE(queue, nullptr);
    }
    static std::string Path(const std::string& name) { return "/data/assets/a/" + name + ".ab"; }
    // A peer answer holding a bundle of that name.
    static json BundleBody(const std::string& name, json rule = json::object()) {
        rule["body_b64"] = CLoader::CLoadBlur::ToBase64String(TemplateBundle(name));
        return rule;
    }
    bool Stored(const std::string& name) const {
        return std::filesystem::exists(CAssetLoaderManager::SavedPath(name, false));
    }
    // Files left beside the stored ones (partial downloads).
    int Leftovers() const {
        int n = 0;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(CLoader::CLoaderPath::GetABPathPersis(), ec)) {
            const std::string f = e.path().filename().string();
            if (f.size() < 3 || f.compare(f.size() - 3, 3, ".ab") != 0) ++n;
        }
        return n;
    }
    support::HttpPeer peer;
    CAssetLoaderManager* queue = nullptr;
};

}  // namespace

TEST_F(DownloadTest, BatchStoresCompleteAnswersAndReportsTheRest) {
    const std::string body = "<a bundle of the case's name>";
    struct Case {
        std::string name;
        json rule;
        bool stored;
        size_t requests;  // probe + downloads
    };
    std::vector<Case> cases = {
        {"efx_ok", {{"body", body}}, true, 2},
        {"efx_hops4", {{"body", body}, {"hops", 4}}, true, 10},
        {"efx_hops5", {{"body", body}, {"hops", 5}}, false, 5},  // the probe follows at most 4
        {"efx_nolen", {{"body", body}, {"no_length", true}}, true, 2},
        {"efx_empty", {{"body", ""}}, false, 1},  // length 0 leaves the batch
        {"efx_404", {{"redirect", "/404.html"}}, false, 1 + 5},
        {"efx_500", {{"status", 500}, {"body", "x"}}, false, 1},
        {"efx_short", {{"body", body}, {"truncate", 100}}, false, 1 + 5},
        {"efx_slow", {{"body", body}, {"chunk", 50}, {"chunk_delay", 0.02}}, true, 2},
        // A captive portal's page, 200 and all: never stored, tried like a failure.
        {"efx_portal", {{"body", "<html>Sign in to the network</html>"}}, false, 1 + 5},
    };
    peer.Route("/404.html", json::array({json{{"body", "<html>not here</html>"}}}));
    std::vector<std::string> names;
    for (const Case& c : cases) {
        json rule = c.rule;
        if (rule.value("body", std::string()) == body) {
            rule.erase("body");
            rule = BundleBody(c.name, rule);
        }
        peer.Route(Path(c.name), json::array({rule}));
        names.push_back(c.name);
    }
    int allComplete = 0, errors = 0, errorCode = 0;
    bool errorBeforeAll = false;
    std::vector<float> progress;
    queue->DownloadAssets(
        names, [&](float p, float, int64_t, int64_t) { progress.push_back(p); },
        [&](int32_t code) {
            ++errors;
            errorCode = code;
        },
        [&] {
            ++allComplete;
            errorBeforeAll = errors == 1;
        },
        nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return allComplete > 0; }, 30000)) << log.Dump();
    Step(3);
    // A partly failed batch reports its failures and still ends.
    EXPECT_EQ(allComplete, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(errorBeforeAll);
    int failed = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Stored(c.name), c.stored) << c.name;
        if (!c.stored) ++failed;
        size_t hits = peer.RequestsFor(Path(c.name)).size();
        EXPECT_EQ(hits, c.requests) << c.name;
    }
    EXPECT_EQ(errorCode, failed);
    EXPECT_EQ(Leftovers(), 0);
    ASSERT_FALSE(progress.empty());
    for (float p : progress) EXPECT_LE(p, 1.0f);
    EXPECT_FALSE(queue->IsBusy());
}

TEST_F(DownloadTest, OverlappingBatchesAreQueuedWithTheirOwnCallbacks) {
    for (const char* n : {"a1", "a2", "b1"}) peer.Route(Path(n), json::array({BundleBody(n)}));
    std::vector<std::string> done;
    queue->DownloadAssets(
        {"a1", "a2"}, nullptr, nullptr, [&] { done.push_back("A"); }, nullptr, false);
    queue->DownloadAssets(
        {"b1"}, nullptr, nullptr, [&] { done.push_back("B"); }, nullptr, false);
    EXPECT_EQ(queue->QueuedBatches(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(Stored("a1") && Stored("a2") && Stored("b1"));
    // Names probed before are fetched again in a later batch without a probe.
    std::filesystem::remove(CAssetLoaderManager::SavedPath("a1", false));
    queue->DownloadAssets(
        {"a1"}, nullptr, nullptr, [&] { done.push_back("C"); }, nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(peer.RequestsFor(Path("a1")).size(), 3u);
}

// The size probes of a batch run together: while the first name's probe is
// held by the server, the others have already been asked. Their answers are
// taken in order and kept for the run, so after a restart of the queue the
// same names are fetched without a probe.
TEST_F(DownloadTest, ProbesRunTogetherAndTheirAnswersAreKept) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back("efx_probe" + std::to_string(i));
    // The first answer waits far past the caps below; everything else is at once.
    peer.Route(Path(names[0]),
               json::array({BundleBody(names[0], {{"delay", 20}, {"times", 1}}), BundleBody(names[0])}));
    for (size_t i = 1; i < names.size(); ++i) peer.Route(Path(names[i]), json::array({BundleBody(names[i])}));
    int allComplete = 0;
    queue->DownloadAssets(
        names, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
    auto probed = [&] {
        size_t n = 0;
        for (const std::string& name : names) n += peer.RequestsFor(Path(name)).empty() ? 0 : 1;
        return n;
    };
    // Every probe asked and all but the held one answered.
    EXPECT_TRUE(FramesUntil([&] { return probed() == names.size() && engine::WebRequest::ActiveCount() == 1; }, 10000))
        << probed();
    EXPECT_EQ(allComplete, 0);
    engine::WebRequest::AbortAll();  // the held probe fails: its name leaves the batch
    ASSERT_TRUE(FramesUntil([&] { return allComplete == 1; }, 20000)) << log.Dump();
    EXPECT_FALSE(Stored(names[0]));
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(Stored(names[i])) << names[i];
        EXPECT_EQ(peer.RequestsFor(Path(names[i])).size(), 2u) << names[i];  // probe + download
    }

    // A fresh queue (as after a restart) asks the server once per name.
    for (const std::string& name : names) std::filesystem::remove(CAssetLoaderManager::SavedPath(name, false));
    engine::GameObject::DestroyImmediate(CAssetLoaderManager::m_instance);
    CAssetLoaderManager::m_instance.reset();
    Step();
    queue = CAssetLoaderManager::getInstance();
    ASSERT_NE(queue, nullptr);
    allComplete = 0;
    queue->DownloadAssets(
        names, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return allComplete == 1; })) << log.Dump();
    for (const std::string& name : names) EXPECT_TRUE(Stored(name)) << name;
    EXPECT_EQ(peer.RequestsFor(Path(names[0])).size(), 3u);  // the failed probe is asked again, then fetched
    for (size_t i = 1; i < names.size(); ++i) EXPECT_EQ(peer.RequestsFor(Path(names[i])).size(), 3u) << names[i];
}

// Probes ask with Head, which leaves the connection open for the next one:
// a batch is probed, and then fetched, over no more connections than probes
// run together (a GET stopped after its headers closes its connection, one
// per name).
TEST_F(DownloadTest, ProbesAskWithHeadAndShareConnections) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("efx_conn" + std::to_string(i));
    for (const std::string& n : names) peer.Route(Path(n), json::array({BundleBody(n, {{"keep_alive", true}})}));
    int allComplete = 0;
    queue->DownloadAssets(
        names, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return allComplete == 1; }, 20000)) << log.Dump();
    std::set<int> probeConnections, connections;
    size_t heads = 0, gets = 0;
    for (const json& r : peer.Requests()) {
        connections.insert(r["client_port"].get<int>());
        if (r["method"] == "HEAD") {
            ++heads;
            probeConnections.insert(r["client_port"].get<int>());
        } else if (r["method"] == "GET") {
            ++gets;
        }
    }
    EXPECT_EQ(heads, names.size());
    EXPECT_EQ(gets, names.size());
    EXPECT_LE(probeConnections.size(), CAssetLoaderManager::kProbesInFlight);
    EXPECT_LE(connections.size(), CAssetLoaderManager::kProbesInFlight);
    for (const std::string& n : names) EXPECT_TRUE(Stored(n)) << n;
}

// A server that refuses Head (405, 501) is probed with a GET stopped after
// its headers, and for the rest of the run without asking Head first.
TEST_F(DownloadTest, AServerThatRefusesHeadIsProbedWithAStoppedGet) {
    auto methods = [&](const std::string& name) {
        std::vector<std::string> m;
        for (const json& r : peer.RequestsFor(Path(name))) m.push_back(r["method"]);
        return m;
    };
    for (int refusal : {405, 501}) {
        CAssetLoaderManager::ClearProbeAnswers();
        const std::string first = "efx_nohead" + std::to_string(refusal), later = first + "_later";
        peer.Route(Path(first), json::array({json{{"status", refusal}, {"times", 1}}, BundleBody(first)}));
        peer.Route(Path(later), json::array({BundleBody(later)}));
        int allComplete = 0;
        queue->DownloadAssets(
            {first}, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
        queue->DownloadAssets(
            {later}, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
        ASSERT_TRUE(FramesUntil([&] { return allComplete == 2; }, 20000)) << log.Dump();
        EXPECT_TRUE(Stored(first) && Stored(later)) << refusal << log.Dump();
        EXPECT_EQ(methods(first), (std::vector<std::string>{"HEAD", "GET", "GET"})) << refusal;
        EXPECT_EQ(methods(later), (std::vector<std::string>{"GET", "GET"})) << refusal;
    }
}

TEST_F(DownloadTest, PauseKeepsTheRequestsInFlightAndResumes) {
    for (const char* n : {"p1", "p2", "p3", "p4"}) peer.Route(Path(n), json::array({BundleBody(n, {{"delay", 0.05}})}));
    bool done = false;
    queue->DownloadAssets(
        {"p1", "p2", "p3", "p4"}, nullptr, nullptr, [&] { done = true; }, nullptr, true);
    ASSERT_TRUE(FramesUntil([&] { return queue->m_RequestCount > 0; }));
    queue->Pause(true);
    ASSERT_TRUE(FramesUntil([&] { return queue->m_RequestCount == 0; }));
    const size_t before = queue->m_notDownQueue.size();
    Step(5);
    EXPECT_EQ(queue->m_notDownQueue.size(), before);  // nothing new starts while paused
    EXPECT_FALSE(done);
    queue->Pause(false);
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    EXPECT_GE(queue->m_RequestCount, 0);
    // A root batch keeps its own folder across the pause.
    for (const char* n : {"p1", "p2", "p3", "p4"})
        EXPECT_TRUE(std::filesystem::exists(CAssetLoaderManager::SavedPath(n, true))) << n;
}

TEST_F(DownloadTest, FallbackDownloadEscapesAndKeepsOnlyCompleteBodies) {
    auto facade = CLoaderManager::GetInstance();
    CLoader::CLoaderManager* loader = facade->Loader();
    const std::string bundle = TemplateBundle("efx_a+b");
    struct Case {
        std::string name, peerPath;
        json rule;
        bool stored;
    };
    for (const Case& c : std::vector<Case>{
             {"efx_a+b", "/data/assets/a/efx_a%2Bb.ab", {{"body_b64", ""}}, true},
             {"efx_100%", "/data/assets/a/efx_100%25.ab", {{"redirect", "/404.html"}}, false},
             {"efx_short", "/data/assets/a/efx_short.ab", {{"body", "abc"}, {"truncate", 1}}, false},
             {"efx_gone", "/data/assets/a/efx_gone.ab", {{"status", 404}, {"body", "no"}}, false},
             // A captive portal's sign-in page, answered with 200.
             {"efx_portal", "/data/assets/a/efx_portal.ab", {{"body", "<html>Sign in to the network</html>"}}, false},
         }) {
        json rule = c.rule;
        if (rule.contains("body_b64")) {
            rule["body_b64"] = CLoader::CLoadBlur::ToBase64String(bundle);
        }
        peer.Route(c.peerPath, json::array({rule}));
        peer.Route("/404.html", json::array({json{{"body", "nope"}}}));
        loader->CheckAsset(c.name, false);
        EXPECT_EQ(peer.RequestsFor(c.peerPath).size(), 1u) << c.name;
        const std::string local = CLoader::CLoaderPath::GetABPathPersis() + c.name + ".ab";
        EXPECT_EQ(std::filesystem::exists(local), c.stored) << c.name;
        // Tried once per name.
        loader->CheckAsset(c.name, false);
        EXPECT_EQ(peer.RequestsFor(c.peerPath).size(), 1u) << c.name;
    }
    EXPECT_EQ(Leftovers(), 0);
}

// A stored copy that is not a bundle (a portal page kept by an older build)
// goes at the first load that fails on it, and the next load fetches it again.
TEST_F(DownloadTest, AStoredCopyThatIsNoBundleIsRemovedAndFetchedAgain) {
    CLoader::CLoaderManager* loader = CLoaderManager::GetInstance()->Loader();
    const std::string name = "efx_kept";
    const std::string local = PutLocal(name, "<html>Sign in to the network</html>");
    peer.Route(Path(name), json::array({json{{"body_b64", CLoader::CLoadBlur::ToBase64String(TemplateBundle(name))}}}));
    std::vector<engine::Ref<engine::Object>> got;
    auto record = [&](const std::string&, engine::Ref<engine::Object> o, const script::Value&) { got.push_back(o); };
    loader->ABLoadAsyn(name, record, CLoader::LoadType::Com, false, false, {});
    ASSERT_TRUE(FramesUntil([&] { return got.size() == 1; })) << log.Dump();
    EXPECT_FALSE(got[0]);
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_EQ(log.Count(engine::LogType::Error, "removed the stored bundle"), 1) << log.Dump();
    EXPECT_TRUE(peer.RequestsFor(Path(name)).empty());
    loader->ABLoadAsyn(name, record, CLoader::LoadType::Com, false, false, {});
    ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; })) << log.Dump();
    ASSERT_TRUE(got[1]) << log.Dump();
    EXPECT_EQ(got[1]->GetName(), name);
    EXPECT_EQ(peer.RequestsFor(Path(name)).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(local));
}

namespace {

// Run by DownloadTest.KilledMidDownloadLeavesNoBundleAndTheRerunCompletes in
// a process of its own (this test binary again): one on-demand batch into the
// local folder the parent names, against the parent's peer.
class DownloadChild : public AssetsFixture {};

// Starts this test binary on the child test; returns its pid.
pid_t SpawnChild(const std::string& folder, const std::string& host, const std::string& logFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("ASSETS_CHILD_FOLDER=" + folder);
    env.push_back("ASSETS_CHILD_HOST=" + host);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=DownloadChild.DISABLED_FetchesOneBatch";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1 when it has not ended within the time.
int WaitChild(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Bytes that deflate cannot shrink much, so the body is many chunks long.
std::string NoisyText(size_t n) {
    std::string s(n, ' ');
    uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = char('a' + (x >> 16) % 26);
    }
    return s;
}

}  // namespace

TEST_F(DownloadChild, DISABLED_FetchesOneBatch) {
    const char* folder = std::getenv("ASSETS_CHILD_FOLDER");
    const char* host = std::getenv("ASSETS_CHILD_HOST");
    ASSERT_TRUE(folder && host);
    Settings({{"content_host", host}});
    engine::Application::SetPersistentDataPath(folder);
    bool done = false;
    CAssetLoaderManager::getInstance()->DownloadAssets(
        {"efx_big"}, nullptr, nullptr, [&] { done = true; }, nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return done; }, 60000));
    EXPECT_TRUE(std::filesystem::exists(CAssetLoaderManager::SavedPath("efx_big", false)));
}

TEST_F(DownloadTest, KilledMidDownloadLeavesNoBundleAndTheRerunCompletes) {
    const std::string bundle = TextBundle("efx_big", NoisyText(400000));
    const std::string b64 = CLoader::CLoadBlur::ToBase64String(bundle);
    const std::string folder = writable.File("child"), childLog = writable.File("child.log");
    // The size probe is answered whole; the download sends its first 16 KB
    // and then stalls, and the process is killed while it waits.
    peer.Route(Path("efx_big"), json::array({json{{"body_b64", b64}, {"times", 1}},
                                             json{{"body_b64", b64}, {"chunk", 16384}, {"stall", 120}}}));
    pid_t pid = SpawnChild(folder, peer.HostPort(), childLog);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(FramesUntil([&] { return peer.RequestsFor(Path("efx_big")).size() >= 2; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first chunk is on its way
    ASSERT_EQ(WaitChild(pid, 0), -1) << "the child ended before the kill";
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Nothing there is taken for the bundle: no "efx_big.ab", and whatever
    // else is left is no bundle name.
    engine::Application::SetPersistentDataPath(folder);
    EXPECT_FALSE(std::filesystem::exists(CAssetLoaderManager::SavedPath("efx_big", false)));
    EXPECT_FALSE(CLoaderManager::GetInstance()->CheckExistFile("efx_big"));
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(CLoader::CLoaderPath::GetABPathPersis(), ec)) {
        const std::string f = e.path().filename().string();
        EXPECT_FALSE(f.size() >= 3 && f.compare(f.size() - 3, 3, ".ab") == 0) << f;
    }

    // Run again with a server that answers: the download completes and is
    // the whole bundle.
    peer.Route(Path("efx_big"), json::array({json{{"body_b64", b64}}}));
    pid = SpawnChild(folder, peer.HostPort(), childLog);
    ASSERT_GT(pid, 0);
    const int rc = WaitChild(pid, 60000);
    std::ifstream logIn(childLog);
    std::stringstream childOut;
    childOut << logIn.rdbuf();
    ASSERT_EQ(rc, 0) << childOut.str();
    const std::string stored = CAssetLoaderManager::SavedPath("efx_big", false);
    std::ifstream in(stored, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), bundle);
    EXPECT_TRUE(engine::AssetBundle::LoadFromFile(stored)) << log.Dump();
}

TEST_F(DownloadTest, NamesThatWouldLeaveTheAssetFolderAreRefused) {
    peer.Route(Path("ok1"), json::array({BundleBody("ok1")}));
    for (const char* bad : {"../escaped", "./dot", "a/./b", "a\\b"})
        peer.Route("/data/assets/" + std::string(bad) + ".ab", json::array({json{{"body", "x"}}}));
    int allComplete = 0;
    queue->DownloadAssets(
        {"ok1", "../escaped", "./dot", "a/./b", "a\\b"}, nullptr, nullptr, [&] { ++allComplete; }, nullptr, false);
    ASSERT_TRUE(FramesUntil([&] { return allComplete > 0; }, 30000)) << log.Dump();
    EXPECT_TRUE(Stored("ok1"));
    for (const char* bad : {"../escaped", "./dot", "a/./b", "a\\b"}) {
        EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("refused asset name : ") + bad)) << bad;
        EXPECT_FALSE(Stored(bad)) << bad;
    }
    EXPECT_EQ(peer.Requests().size(), 2u);  // ok1's probe and download
}
