// The bundle loader's queue and the facade's substitutes, over bundle files
// made with the engine's writer.

#include "system/assets/AssetsFixture.h"
#include "system/assets/CLoader/RC4Blur.h"

using namespace assetstest;
using CLoader::LoadType;
using engine::Ref;

namespace {

// One callback as it arrived. The raw pointer is there for identity checks, to tell a shared
// object from a copy, and is not dereferenced by the tests.
struct Answer {
    std::string name;
    Ref<engine::Object> obj;
    engine::Object* raw = nullptr;
};

class LoaderTest : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        facade = CLoaderManager::GetInstance();
        loader = facade->Loader();
        ASSERT_NE(loader, nullptr);
    }
    // The callback captures the fixture and appends to its answers, so their order is the order of
    // the calls. The script value is dropped.
    EVENT_ELEMENT_LOAD Record() {
        return [this](const std::string& n, Ref<engine::Object> o, const script::Value&) {
            answers.push_back({n, o, o.raw()});
        };
    }
    // Names in queue order, front first. A record leaves this list when its load starts, so loads
    // in flight do not show here.
    std::vector<std::string> Queue() const {
        std::vector<std::string> out;
        for (auto& r : loader->m_listBusyLoaderInfo) out.push_back(r->name);
        return out;
    }
    // Both conditions are needed: a started load has left the queue but still counts in
    // m_curLoading until it ends. A test that raises that counter by hand can't use this, as the
    // counter would not come back to zero.
    bool Drain() {
        return FramesUntil([&] { return loader->m_listBusyLoaderInfo.empty() && loader->m_curLoading == 0; });
    }
    std::shared_ptr<CLoaderManager> facade;
    CLoader::CLoaderManager* loader = nullptr;
    std::vector<Answer> answers;
};

}  // namespace

TEST_F(LoaderTest, PoolHitsAnswerInsideTheCall) {
    auto pool = CLoader::CPoolManager::GetInstance();
    auto tex = engine::MakeRef<engine::Texture2D>("tu_x", 2, 2);
    pool->CacheTempObj("tu_x", tex.get());
    // No frame is run before the check, so the answer has to be given before this call returns.
    loader->ABLoadAsyn("tu_x", Record(), LoadType::UI, false, false, {});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].raw, tex.get());
    // The fourth argument asks for a copy: the same pooled texture now comes back as another
    // object with the same name.
    loader->ABLoadAsyn("tu_x", Record(), LoadType::UI, true, false, {});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[1].raw, tex.get());
    EXPECT_EQ(answers[1].obj->GetName(), "tu_x");
    // An idle instance is handed back as it is, never copied.
    auto idle = engine::GameObject::Create("efx_a");
    pool->CacheGameObject("efx_a", idle.get());
    loader->ABLoadAsyn("efx_a", Record(), LoadType::Com, true, false, {});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].raw, idle.get());
    EXPECT_TRUE(loader->m_listBusyLoaderInfo.empty());
}

TEST_F(LoaderTest, UiLoadsGoToTheFrontAndFullSlotsRotate) {
    for (auto [name, type] : std::vector<std::pair<std::string, LoadType>>{
             {"efx_1", LoadType::Com}, {"ui_1", LoadType::UI}, {"efx_2", LoadType::Com}, {"ui_2", LoadType::UI}}) {
        loader->ABLoadAsyn(name, Record(), type, false, false, {});
    }
    // The later UI load is ahead of the earlier one.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"ui_2", "ui_1", "efx_1", "efx_2"}));
    // Without tags all waiting records are dropped, so the second half starts from an empty queue.
    loader->CleanLoaderList({});

    // With three loads in flight every examined record goes back: to the end,
    // so the others rotate, or to the front for a UI record.
    loader->m_curLoading = loader->m_maxLoading;
    for (const char* n : {"efx_1", "efx_2", "efx_3", "efx_4"})
        loader->ABLoadAsyn(n, Record(), LoadType::Com, false, false, {});
    // One frame makes three passes. They move efx_1, efx_2 and efx_3 to the end in turn, which
    // leaves efx_4 in front.
    Step();
    EXPECT_EQ(Queue(), (std::vector<std::string>{"efx_4", "efx_1", "efx_2", "efx_3"}));
    loader->ABLoadAsyn("ui_1", Record(), LoadType::UI, false, false, {});
    // All three passes meet the same record here: ui_1 is taken from the front and put back there
    // each time, so the records behind it do not move.
    Step();
    EXPECT_EQ(Queue(), (std::vector<std::string>{"ui_1", "efx_4", "efx_1", "efx_2", "efx_3"}));
    EXPECT_TRUE(answers.empty());
}

TEST_F(LoaderTest, HundredAndFirstDeferralStartsTheLoad) {
    // A load of the same name is made to look in flight. Slots are still free, so it is the name
    // and not the count that holds the new record back.
    loader->m_curLoading = 1;
    loader->m_loadingAssets = {"efx_same"};
    loader->ABLoadAsyn("efx_same", Record(), LoadType::Com, false, false, {});
    // Three deferrals per frame (one per pass); the 101st starts a second load.
    Step(33);
    EXPECT_EQ(loader->loadingNum, 99);
    EXPECT_EQ(loader->m_curLoading, 1);
    // The counter stands at 99. This frame's first pass is the 100th deferral, the second is the
    // 101st and starts the load, which sets the counter back to 0.
    Step(1);
    EXPECT_EQ(loader->loadingNum, 0);
    EXPECT_TRUE(loader->m_listBusyLoaderInfo.empty());
    // Its own read (of a missing file) answers, and the load in flight stays counted.
    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 1; }));
    EXPECT_FALSE(answers[0].obj);
    EXPECT_EQ(loader->m_curLoading, 1);
    // The forced load shares its name with the one in flight, so its end must take away only its
    // own entry and its own count.
    EXPECT_EQ(loader->m_loadingAssets, std::vector<std::string>{"efx_same"});
}

TEST_F(LoaderTest, TwoLoadsOfOneNameReadTheBundleOnceAndKeepTheFirstAsset) {
    PutLocal("efx_dup", TemplateBundle("efx_dup"));
    loader->ABLoadAsyn("efx_dup", Record(), LoadType::Com, false, false, {});
    // Queued before any frame has run, so this record waits while the first load of the name is in
    // flight and is then answered from the pool.
    loader->ABLoadAsyn("efx_dup", Record(), LoadType::Com, true, true, {});
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0].obj);
    EXPECT_TRUE(answers[1].obj);
    EXPECT_NE(answers[1].raw, answers[0].raw);  // the second asked for a copy
    EXPECT_EQ(answers[1].obj->GetName(), "efx_dup");
    // Answered from the temporary pool the first load filled; its own isCache is not applied.
    auto pool = CLoader::CPoolManager::GetInstance();
    EXPECT_EQ(pool->GetTempObj("efx_dup").raw(), answers[0].raw);
    // Had the second request's isCache been applied, the object would be found in this pool.
    EXPECT_FALSE(pool->GetDontDestroyObj("efx_dup"));
    // A forced second read of the name (the 101st deferral) leaves the first asset alive.
    pool->CleanTempObjectPool();
    loader->ABLoadAsyn("efx_dup", Record(), LoadType::Com, false, false, {});
    loader->ABLoadAsyn("efx_dup", Record(), LoadType::Com, false, false, {});
    // One more deferral now reaches the limit: the first of the two requests starts, the second is
    // deferred once and then starts beside it.
    loader->loadingNum = 100;
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 4u);
    // The object of the very first load is checked again after the later reads, since reading a
    // bundle a second time must not destroy what came from it before.
    EXPECT_TRUE(answers[0].obj);
    EXPECT_TRUE(answers[2].obj);
    EXPECT_TRUE(answers[3].obj);
    EXPECT_EQ(log.Count("key is exist"), 0) << log.Dump();
}

TEST_F(LoaderTest, CleanLoaderListKeepsOnlyListedPrefixes) {
    struct Case {
        std::optional<std::string> tags;
        std::vector<std::string> kept;
    };
    // Tags are name prefixes parted by "|". The trailing bar in "ui|" leaves an empty last prefix,
    // which every name begins with, so that case keeps all three records.
    for (const Case& c : std::vector<Case>{
             {"ui|sce", {"ui_a", "sce_b"}}, {"", {}}, {std::nullopt, {}}, {"ui|", {"ui_a", "sce_b", "efx_c"}}}) {
        // With all slots marked as taken the records stay in the queue, where the cleaning can be
        // seen.
        loader->m_curLoading = loader->m_maxLoading;
        for (const char* n : {"efx_c", "sce_b", "ui_a"}) {
            loader->ABLoadAsyn(n, Record(), n[0] == 'u' ? LoadType::UI : LoadType::Com, false, false, {});
        }
        facade->CleanQueue(c.tags);
        std::vector<std::string> q = Queue();
        // UI records are queued at the front and the others at the end, so the order differs from
        // the table's. Both lists are sorted because only the choice of records matters here.
        std::sort(q.begin(), q.end());
        std::vector<std::string> want = c.kept;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(q, want) << c.tags.value_or("(none)");
        loader->CleanLoaderList({});
    }
    loader->m_curLoading = 0;
    // The slots are free again, so a record that had survived the cleaning would be loaded and
    // answered within these frames.
    Step(3);
    EXPECT_TRUE(answers.empty());  // dropped records never call back
}

TEST_F(LoaderTest, SceneBundleIsTheResultAndStaysLoaded) {
    engine::BundleWriter w("sce_city01", engine::BundleKind::Scene);
    w.AddScene("City", json{{"objects", json::array({json{{"name", "Ground"}}})}});
    std::string bytes, error;
    ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
    PutLocal("sce_city01", bytes);
    facade->LoadAsyn("sce_city01", Record(), false, false, {}, true);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 1u);
    // A scene bundle is itself the answer, where other loads hand over an asset taken out of the
    // bundle.
    EXPECT_TRUE(answers[0].obj.As<engine::AssetBundle>());
    // The bundle must remain loaded, because a scene can be opened only while its bundle is. It is
    // not put into the object pools either.
    EXPECT_TRUE(engine::AssetBundle::FindLoaded("sce_city01"));
    EXPECT_FALSE(CLoader::CPoolManager::GetInstance()->FindObject("sce_city01"));
}

TEST_F(LoaderTest, FailedLoadsRetryWithTheSubstituteOnce) {
    PutLocal("ui_atlas_default", TextBundle("ui_atlas_default", "atlas"));
    // Only the substitute's file exists, so the first read fails and the facade asks for
    // ui_atlas_default instead.
    facade->LoadAsyn("ui_atlas_x", Record(), false, false, {}, true);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 1u);
    // The caller gets a single answer, under the substitute's name and not the one asked for. The
    // failure in between is not reported to the callback.
    EXPECT_EQ(answers[0].name, "ui_atlas_default");
    EXPECT_TRUE(answers[0].obj);

    answers.clear();
    // The pool has to be emptied along with the file: the substitute loaded above would otherwise
    // be answered from memory and the second failure would not happen.
    CLoader::CPoolManager::GetInstance()->CleanTempObjectPool();
    std::filesystem::remove(CLoader::CLoaderPath::GetABPathPersis() + "ui_atlas_default.ab");
    facade->LoadAsyn("ui_atlas_y", Record(), false, false, {}, true);
    ASSERT_TRUE(Drain());
    // Extra frames give a wrong second answer time to arrive. A substitute that fails is not
    // replaced by itself again, which would go on without end.
    Step(5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "ui_atlas_default");
    EXPECT_FALSE(answers[0].obj);
}

TEST_F(LoaderTest, IsShowAndSynchronousSubstitute) {
    PutLocal("efx_show", TemplateBundle("efx_show"));
    // The last argument is isShow. With false the object is handed over inactive, as the check
    // below shows.
    facade->LoadAsyn("efx_show", Record(), true, false, {}, false);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 1u);
    auto go = answers[0].obj.As<engine::GameObject>();
    ASSERT_TRUE(go);
    EXPECT_FALSE(go->GetActiveSelf());

    // The substitute's object comes back without the isShow step.
    CDefaultAssetManager::getInstance()->default_efx = "efx_sub";
    PutLocal("efx_sub", TemplateBundle("efx_sub"));
    // isShow is false here too, yet the substitute stays active: the step that hides an object is
    // applied only to the asset asked for.
    auto sub = facade->LoadSync<engine::GameObject>("efx_missing", true, false, false);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetName(), "efx_sub");
    EXPECT_TRUE(sub->GetActiveSelf());
    // The bundle exists but holds a game object, so asking for a shader gives none and not an
    // object of the wrong type.
    EXPECT_FALSE(facade->LoadSync<engine::Shader>("efx_sub", false, false, true));  // wrong kind: none
}

TEST_F(LoaderTest, UnsafeNamesAreRefusedAndTheLoadFailsNormally) {
    // The names cover a climb out of the folder, at the start and in the middle, a drive prefix, a
    // backslash and a control character.
    for (const std::string& bad : {std::string("../etc/passwd"), std::string("ui/../../x"), std::string("C:evil"),
                                   std::string("a\\b"), std::string("tab\tname"), std::string("")}) {
        answers.clear();
        // Cleared for each name, so that the refusal found below belongs to this name and not to
        // the one before.
        log.Clear();
        loader->ABLoadAsyn(bad, Record(), LoadType::Com, false, false, {});
        // No frame has run: a refused name is answered inside the call, with no object, and does
        // not enter the queue.
        ASSERT_EQ(answers.size(), 1u) << bad;
        EXPECT_FALSE(answers[0].obj);
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused asset name")) << bad;
        // The synchronous load and the existence check take the same names by other ways in, so
        // each of them has to refuse as well.
        EXPECT_FALSE(facade->LoadSyncObject(bad, false, false, true));
        EXPECT_FALSE(facade->CheckExistFile(bad));
    }
    EXPECT_TRUE(loader->m_listBusyLoaderInfo.empty());
}

TEST_F(LoaderTest, ThrowingCallbackIsCalledOnceAndTheSlotIsFreed) {
    PutLocal("efx_throw", TemplateBundle("efx_throw"));
    loader->isDebugMode = true;
    int calls = 0;
    loader->ABLoadAsyn("efx_throw",
                       [&](const std::string&, Ref<engine::Object>, const script::Value&) {
                           ++calls;
                           throw std::runtime_error("boom");
                       },
                       LoadType::Com, false, false, {});
    // This already needs the slot to be freed, since a count left behind by the exception would
    // keep the queue from ever draining.
    ASSERT_TRUE(Drain());
    // The exception comes from the receiver, not from the load, so it must not be taken for a
    // failed load and answered a second time.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loader->m_curLoading, 0);
    // A name left in this list would make later loads of it wait as if one were still in flight.
    EXPECT_TRUE(loader->m_loadingAssets.empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "boom"));
}

TEST_F(LoaderTest, CacheThresholds) {
    auto cache = CLoaderCache::GetInstance();
    // The limit is 6144 MB, which is 6 * 1024, and it is inclusive: 6143 is already too little.
    for (auto [mb, cached] : std::vector<std::pair<int, bool>>{{6144, true}, {6143, false}, {8192, true}}) {
        // One cache object serves all three sizes, so it has to look at the memory size on each
        // call and may not keep its first answer.
        engine::DeviceFacts::SetSystemMemorySize(mb);
        EXPECT_EQ(cache->IsCacheAvatar(), cached) << mb;
        EXPECT_EQ(cache->IsCacheUITexture(), cached) << mb;
    }
}

TEST_F(LoaderTest, LoadTxtBytesNeverReadsTheWorkingFolder) {
    const std::string cwdFile = std::filesystem::current_path().string() + "/assets_cwd_probe.txt";
    // Two files share a name but hold different text, so the text that comes back tells which
    // folder was read.
    WriteAt(cwdFile, "from cwd");
    WriteAt(GlobalPath::PATH_LUA() + "assets_cwd_probe.txt", "from lua");
    EXPECT_EQ(facade->LoadTxtBytes("assets_cwd_probe", ".txt"), "from lua");
    // Now the copy in the working folder is the only one left, and the load must fail rather than
    // find it.
    std::filesystem::remove(GlobalPath::PATH_LUA() + "assets_cwd_probe.txt");
    EXPECT_FALSE(facade->LoadTxtBytes("assets_cwd_probe", ".txt"));
    EXPECT_TRUE(log.Contains("is can not be load"));
    // The working folder is outside the test's own folders, so this file is removed by hand.
    std::filesystem::remove(cwdFile);
    // The path starts with the Lua folder but climbs out of it again through "..", and the answer
    // is none.
    EXPECT_EQ(facade->LoadTxtBytes(GlobalPath::PATH_LUA() + "../x", ".none"), std::nullopt);
    resources.Write("luaScript/mod/a.txt", "shipped");
    // A script asked for as ".lua" is found among the shipped resources, where it is stored with
    // the ending ".txt".
    EXPECT_EQ(facade->LoadTxtBytes("mod/a", ".lua"), "shipped");
}

// On a phone a synchronous load names a shipped bundle through the package
// ("<data>!assets/assets/<name>.ab"); the file is the one in the read-only
// folder, with no download started for it.
TEST_F(LoaderTest, SynchronousLoadOfAShippedBundleReadsThePackage) {
    WriteAt(engine::Application::GetStreamingAssetsPath() + "/assets/ui_shipped.ab", TemplateBundle("ui_shipped"));
    auto go = facade->LoadSync<engine::GameObject>("ui_shipped", true, false, false);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->GetName(), "ui_shipped");
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.Dump();
    // A refusal names the file behind the package name too.
    const std::string behind = engine::Application::GetStreamingAssetsPath() + "/assets/ui_absent.ab";
    EXPECT_FALSE(engine::AssetBundle::LoadFromFile(engine::Application::GetDataPath() + "!assets/assets/ui_absent.ab"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "('" + behind + "') is refused")) << log.Dump();
    // The part up to and including "!assets" stands for the read-only folder and is replaced by
    // its path. The second "assets" is a real folder and stays.
    EXPECT_EQ(engine::Application::ResolvePackagePath(engine::Application::GetDataPath() + "!assets/assets/x.ab"),
              engine::Application::GetStreamingAssetsPath() + "/assets/x.ab");
    // The package form belongs to Android. On the iPhone the same text is an ordinary path and
    // comes back unchanged.
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(engine::Application::ResolvePackagePath(engine::Application::GetDataPath() + "!assets/assets/x.ab"),
              engine::Application::GetDataPath() + "!assets/assets/x.ab");
}

TEST_F(LoaderTest, FileAddressesEscapeWhatTheRequestWouldDecode) {
    // A folder and a name holding "%", "+", "#" and a blank: the address must
    // name the very file, on each platform that prefixes "file://".
    const std::string folder = writable.Path() + "/100%41 a#b+c";
    engine::Application::SetPersistentDataPath(folder);
    const std::string name = "ui_odd%41+x#1 y";
    for (auto platform : {engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::Android}) {
        engine::Application::SetPlatform(platform);
        PutLocal(name, TemplateBundle(name));
        const std::string path = CLoader::CLoaderPath::GetABPathPersis() + name + ".ab";
        const std::string address = CLoader::CLoaderPath::FormatPrefix(path);
        EXPECT_EQ(address.find(' '), std::string::npos) << address;
        EXPECT_EQ(address.find('#'), std::string::npos) << address;
        // The "%" itself must be escaped: "100%41" becomes "100%2541". Left as it was, "%41" would
        // be decoded to "A" and the request would look in another folder.
        EXPECT_NE(address.find("100%2541%20a%23b%2Bc"), std::string::npos) << address;
        answers.clear();
        loader->ABLoadAsyn(name, Record(), LoadType::UI, false, false, {});
        ASSERT_TRUE(Drain());
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0].obj) << log.Dump();
        EXPECT_EQ(answers[0].obj->GetName(), name);
        // The pool and the loaded bundles are emptied so that the second platform really goes
        // through its own address and is not answered from memory.
        CLoader::CPoolManager::GetInstance()->CleanTempObjectPool();
        engine::AssetBundle::UnloadAllAssetBundles(true);
    }
}

TEST_F(LoaderTest, DisguisedShippedBundlesLoadFromAFolderWithABlank) {
    // An iOS application folder often holds a blank; its address is escaped,
    // and the disguised bundle must still be recognised and undisguised.
    const std::string key = "testkey", name = "ui_secret";
    // The platform and the read-only folder are set before the file is written, because
    // GetABPathStreaming is used below to decide where it goes.
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    engine::Application::SetStreamingAssetsPath(readonly.Path() + "/My Game.app/Data/Raw");
    loader->cryptoKeyIOS = key;
    std::string bytes = TemplateBundle(name);
    // RC4 combines the data with a key stream by exclusive or, so the same call disguises and
    // restores. It works in place and keeps the length.
    CLoader::RC4Blur::Apply(key, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    // Both the name and the content are disguised with the key that the loader was given, so it
    // has to derive this file name from "ui_secret" by itself.
    WriteAt(CLoader::CLoaderPath::GetABPathStreaming(false) + CLoader::CLoadBlur::EnblurFileName(name, key) + ".ab",
            bytes);
    const uint64_t builds = engine::AssetBundle::BuildCount();
    loader->ABLoadAsyn(name, Record(), LoadType::UI, false, false, {});
    ASSERT_TRUE(Drain());
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].obj) << log.Dump();
    EXPECT_EQ(answers[0].obj->GetName(), name);
    // Without this the synchronous load would take the object from the pool, and neither the
    // disguised name nor the content would be tested a second time.
    CLoader::CPoolManager::GetInstance()->CleanTempObjectPool();
    Ref<engine::Object> sync = loader->ABLoadSync(name, false, false);
    ASSERT_TRUE(sync) << log.Dump();
    EXPECT_EQ(sync->GetName(), name);
    // The missing-bundle check looked for the disguised file: no error, no
    // fallback download, and no bundle built but the two loads'.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.Dump();
    EXPECT_TRUE(loader->m_listDownload.empty());
    EXPECT_EQ(engine::AssetBundle::BuildCount() - builds, 2u);
}

// The missing-bundle check reads no more of a shipped bundle than it needs:
// each load builds its bundle once, on every platform.
TEST_F(LoaderTest, AShippedLoadBuildsItsBundleOnce) {
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer,
                          engine::RuntimePlatform::WindowsPlayer}) {
        engine::Application::SetPlatform(platform);
        const std::string name = "ui_once";
        const std::string file = engine::Application::GetStreamingAssetsPath() + "/assets/" + name + ".ab";
        WriteAt(file, TemplateBundle(name));
        // Makes sure that the loader looks on this platform where the file was just written;
        // otherwise the counts below would be about a missing file.
        ASSERT_EQ(CLoader::CLoaderPath::GetABPathStreaming(false) + name + ".ab", file);
        // The counter runs on across loads and platforms, so only the difference from this value
        // says anything.
        uint64_t builds = engine::AssetBundle::BuildCount();
        answers.clear();
        loader->ABLoadAsyn(name, Record(), LoadType::Com, false, false, {});
        ASSERT_TRUE(Drain());
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].obj) << log.Dump();
        EXPECT_EQ(engine::AssetBundle::BuildCount() - builds, 1u) << int(platform);
        CLoader::CPoolManager::GetInstance()->CleanTempObjectPool();
        builds = engine::AssetBundle::BuildCount();
        EXPECT_TRUE(loader->ABLoadSync(name, false, false)) << log.Dump();
        EXPECT_EQ(engine::AssetBundle::BuildCount() - builds, 1u) << int(platform);
        CLoader::CPoolManager::GetInstance()->CleanTempObjectPool();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.Dump();
    }
}

// A bundle in neither folder, with no fallback host: one error line for the
// load (the loader's own, the engine's refusal and the substitute's empty name
// used to add two more), none that ends in an empty address, and later
// synchronous loads of the reported name add nothing.
TEST_F(LoaderTest, AMissingBundleGivesOneErrorLine) {
    // Warnings are counted too, so that a second line does not slip through by being logged at a
    // lower level.
    auto problems = [&] { return log.Count(engine::LogType::Error) + log.Count(engine::LogType::Warning); };
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer,
                          engine::RuntimePlatform::WindowsPlayer}) {
        for (bool debug : {false, true}) {
            for (bool throughFacade : {false, true}) {
                // The facade on the Windows player goes through the download queue first.
                if (throughFacade && platform == engine::RuntimePlatform::WindowsPlayer) continue;
                engine::Application::SetPlatform(platform);
                loader->isDebugMode = debug;
                // Each combination gets a name of its own, since a missing bundle is reported once
                // per name: a name used before would log nothing and the count of one would fail.
                const std::string name =
                    "efx_gone_" + std::to_string(int(platform)) + (debug ? "d" : "n") + (throughFacade ? "f" : "l");
                const std::string where = name + "\n" + log.Dump();
                answers.clear();
                log.Clear();
                if (throughFacade)
                    facade->LoadAsyn(name, Record(), false, false, {}, true);
                else
                    loader->ABLoadAsyn(name, Record(), LoadType::Com, false, false, {});
                ASSERT_TRUE(Drain());
                // Lines or answers that come late, such as those from trying a substitute, get
                // three more frames to show up.
                Step(3);
                ASSERT_EQ(answers.size(), 1u) << name;
                EXPECT_FALSE(answers[0].obj);
                EXPECT_EQ(problems(), 1) << name << "\n" << log.Dump();
                EXPECT_TRUE(log.Contains(engine::LogType::Error, name + ".ab")) << log.Dump();
                for (const auto& l : log.Lines()) {
                    const std::string& t = l.text;
                    // A line that ends in "url:" has lost its address, and a pair of empty quotes
                    // would show an empty name.
                    EXPECT_FALSE(t.size() >= 4 && t.compare(t.size() - 4, 4, "url:") == 0) << t;
                    EXPECT_EQ(t.find("\"\""), std::string::npos) << t;
                }
                log.Clear();
                // The asynchronous load has reported the name already, so both synchronous ways
                // still give no object but add neither an error nor a warning.
                EXPECT_FALSE(loader->ABLoadSync(name, false, false));
                EXPECT_FALSE(facade->LoadSyncObject(name, false, false, true));
                EXPECT_EQ(problems(), 0) << name << " sync\n" << log.Dump();
            }
        }
    }
}
