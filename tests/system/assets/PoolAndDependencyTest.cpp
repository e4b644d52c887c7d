// The object pools' edge cases, the dependency table's reader and cache, and
// the script-side dependency manager.

#include "engine/Assets.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "system/assets/AssetsFixture.h"
#include "system/assets/CLoader/CPoolManagerLooker.h"

using namespace assetstest;
using CLoader::CPoolManager;
using CLoader::DependencyTable;

namespace {
// The pool pointer is fetched after the base set-up has run and is borrowed: the tests neither own
// nor delete it.
class PoolTest : public AssetsFixture {
protected:
    CPoolManager* pool = nullptr;
    void SetUp() override {
        AssetsFixture::SetUp();
        pool = CPoolManager::GetInstance();
    }
};
class DependencyTest : public AssetsFixture {};
}  // namespace

// Two objects go in under one key and come out in the order they were stored, a before b.
TEST_F(PoolTest, IdleObjectsComeBackOldestFirstThenNone) {
    auto a = engine::GameObject::Create("efx_a");
    auto b = engine::GameObject::Create("efx_a");
    pool->CacheGameObject("efx_a", a.get());
    pool->CacheGameObject("efx_a", b.get());
    // Storing an object switches it off and moves it under the pool's own container, so an idle
    // object is neither active nor left where its user had it.
    EXPECT_FALSE(a->GetActiveSelf());
    EXPECT_EQ(a->GetParentObject(), pool->PoolTransform()->GetGameObject());
    // An empty key answers none and leaves the pool alone.
    EXPECT_FALSE(pool->GetGameObject(""));
    // Both objects are still counted, so the lookup with the empty key took nothing out.
    EXPECT_EQ(pool->GetGameObjectPool().at("efx_a").size(), 2u);

    EXPECT_EQ(pool->GetGameObject("efx_a").raw(), a.get());
    EXPECT_EQ(pool->GetGameObject("efx_a").raw(), b.get());
    EXPECT_EQ(b->GetParentObject(), pool->UsingTransform()->GetGameObject());
    // With both handed out, a third request gets an empty reference. The pool does not build a new
    // object, so a caller must be ready to make one.
    EXPECT_FALSE(pool->GetGameObject("efx_a"));
    // Taking the last object removes the key itself. An empty list left behind would give a count
    // of 1 here.
    EXPECT_EQ(pool->GetGameObjectPool().count("efx_a"), 0u);
}

TEST_F(PoolTest, LookerShowsThePoolsThemselvesAndComesBackAfterADestroy) {
    using CLoader::CPoolManagerLooker;
    // The held instance is dropped first, so that the next GetInstance cannot simply answer with
    // one left from before this test.
    CPoolManagerLooker::mInstance.reset();
    CPoolManagerLooker* looker = CPoolManagerLooker::GetInstance();
    ASSERT_NE(looker, nullptr);
    EXPECT_EQ(looker->GetGameObject(), pool->PoolTransform()->GetGameObject());
    EXPECT_EQ(CPoolManagerLooker::GetInstance(), looker);  // one while it lives
    // Addresses are compared, not contents: the looker must hand out the pool's own maps. A copy
    // would pass a content check now and miss the texture stored below.
    EXPECT_EQ(&looker->tempObjPool(), &pool->GetTempObjPool());
    EXPECT_EQ(&looker->dontDestroyPool(), &pool->GetDontDestroyPool());
    auto tex = engine::MakeRef<engine::Texture2D>("tu_a", 1, 1);
    pool->CacheTempObj("tu_a", tex.get());
    EXPECT_EQ(looker->tempObjPool().at("tu_a").raw(), tex.get());
    EXPECT_TRUE(looker->dontDestroyPool().empty());

    // This destroys the component behind the looker's back while mInstance still refers to it.
    // GetInstance has to notice the dead instance and attach a new one, leaving exactly one looker
    // on the container.
    engine::GameObject::DestroyImmediate(looker);
    CPoolManagerLooker* again = CPoolManagerLooker::GetInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetGameObject()->GetName(), "CacheGoContainer");
    EXPECT_EQ(again->GetGameObject()->GetComponents<CPoolManagerLooker>().size(), 1u);
    CPoolManagerLooker::mInstance.reset();
}

TEST_F(PoolTest, ReplacingAnEntryLogsAndDestroysOnlySceneObjects) {
    const std::string error = "Cache Temp Object Error : key is exist ";
    // Same object twice: silent. A different one: one error line, the new
    // object kept; a replaced scene object is destroyed, a replaced loaded
    // asset is left alive for whoever still holds it.
    auto go1 = engine::GameObject::Create("x"), go2 = engine::GameObject::Create("x");
    // These handles must outlive the loop, because the table below holds raw pointers that own
    // nothing.
    auto tex1 = engine::MakeRef<engine::Texture2D>("t", 2, 2), tex2 = engine::MakeRef<engine::Texture2D>("t", 2, 2);
    struct Case {
        engine::Object *first, *second;
        bool firstDestroyed;
    };
    for (const Case& c : std::vector<Case>{{go1.get(), go2.get(), true}, {tex1.get(), tex2.get(), false}}) {
        // Both rows use the key "k". Without this cleaning, tex1 in the second row would replace
        // go2 from the first and log an error before the check for zero errors.
        pool->CleanTempObjectPool();
        log.Clear();
        pool->CacheTempObj("k", c.first);
        pool->CacheTempObj("k", c.first);
        EXPECT_EQ(log.Count(engine::LogType::Error), 0);
        pool->CacheTempObj("k", c.second);
        EXPECT_EQ(log.Count(engine::LogType::Error, error + "k = "), 1);
        EXPECT_EQ(pool->GetTempObj("k").raw(), c.second);
        // The first object's fate depends on its kind: go1 is a scene object and is destroyed,
        // tex1 is a loaded asset and lives on although the pool has dropped it.
        EXPECT_EQ(c.first->IsDestroyed(), c.firstDestroyed);
        EXPECT_FALSE(c.second->IsDestroyed());
    }
}

TEST_F(PoolTest, FindObjectPrefersTheLiveTemporaryEntry) {
    auto keep = engine::MakeRef<engine::Texture2D>("keep", 2, 2);
    auto temp = engine::GameObject::Create("temp");
    CPoolManager::PoolType where = CPoolManager::PoolType::None;
    EXPECT_FALSE(pool->FindObject("k", where));
    EXPECT_EQ(where, CPoolManager::PoolType::None);
    // The same key is put in both pools, so the answer shows which one is asked first. The second
    // argument reports the pool that answered.
    pool->CacheDontDestroyObj("k", keep.get());
    pool->CacheTempObj("k", temp.get());
    EXPECT_EQ(pool->FindObject("k", where).raw(), temp.get());
    EXPECT_EQ(where, CPoolManager::PoolType::Temp);
    // The object dies without the pool being told. The lookup must pass over the dead temporary
    // entry and go on to the keep-alive pool instead of returning it.
    engine::GameObject::DestroyImmediate(temp);
    EXPECT_EQ(pool->FindObject("k", where).raw(), keep.get());
    EXPECT_EQ(where, CPoolManager::PoolType::DontDestory);
}

TEST_F(PoolTest, CleaningTheKeepAlivePool) {
    auto go = engine::GameObject::Create("ava_n_1");
    auto tex = engine::MakeRef<engine::Texture2D>("tu_bg_1", 2, 2);
    pool->CacheDontDestroyObj("ava_n_1", go.get());
    pool->CacheDontDestroyObj("tu_bg_1", tex.get());
    // An empty key means the whole pool. Entries are forgotten either way, but the game object is
    // destroyed while the texture stays alive for its other holders.
    pool->CleanDontDestroyObj("");
    EXPECT_FALSE(go);  // destroyed
    EXPECT_FALSE(tex->IsDestroyed());
    EXPECT_TRUE(pool->GetDontDestroyPool().empty());

    // One key: forgotten, so storing that name again is no "key is exist".
    pool->CacheDontDestroyObj("tu_bg_1", tex.get());
    pool->CleanDontDestroyObj("tu_bg_1");
    // Cleaning a key that has no entry must be harmless.
    pool->CleanDontDestroyObj("never_stored");
    log.Clear();
    // This has to be a different object under the same name, since storing the same object twice
    // is silent and would not show whether the old entry was gone.
    auto tex2 = engine::MakeRef<engine::Texture2D>("tu_bg_1", 2, 2);
    pool->CacheDontDestroyObj("tu_bg_1", tex2.get());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(pool->GetDontDestroyObj("tu_bg_1").raw(), tex2.get());
}

TEST_F(PoolTest, SceneLoadTakesTheHandedOutObjectsButNotThePool) {
    auto a = engine::GameObject::Create("efx_a"), idle = engine::GameObject::Create("efx_a");
    pool->CacheGameObject("efx_a", a.get());
    pool->CacheGameObject("efx_a", idle.get());
    // The oldest object, a, is handed out and moves under the using container; idle stays parked
    // in the pool. The two then meet the scene load in different places.
    ASSERT_TRUE(pool->GetGameObject("efx_a"));
    // Kept for comparison only. The scene load destroys this transform, so the pointer must not be
    // followed afterwards.
    engine::Transform* firstUsing = pool->UsingTransform();
    // The new scene brings no objects of its own, so whatever is found later was carried over the
    // load or made after it.
    engine::SceneManager::RegisterScene("Next", json{{"name", "Next"}, {"objects", json::array()}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Next"));
    EXPECT_FALSE(a);  // destroyed
    EXPECT_FALSE(pool->UsingTransform());
    // The idle one was parked under the persistent container and survives.
    EXPECT_FALSE(idle->IsDestroyed());
    EXPECT_TRUE(engine::GameObject::Find("CacheGoContainer"));
    // Handing out the next object makes a new using container in place of the one lost with the
    // old scene.
    auto again = pool->GetGameObject("efx_a");
    ASSERT_EQ(again.raw(), idle.get());
    ASSERT_TRUE(pool->UsingTransform());
    EXPECT_NE(pool->UsingTransform(), firstUsing);
    EXPECT_EQ(idle->GetParentObject(), pool->UsingTransform()->GetGameObject());
}

TEST(DependencyTableParse, LayoutsAndShapes) {
    // The field ok says whether a table comes back at all, and rows is its number of keys. An
    // empty object is a valid table with 0 rows, while empty text, a top-level array or cut-off
    // text gives none.
    struct Case {
        std::string text;
        bool ok;
        size_t rows;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"a.ab":["b.ab","c.ab"]})", true, 1},
             {"\n\n{\n  \"a.ab\" : [\n    \"b.ab\"\n  ],\n\n  \"d.ab\": []\n}\n\n", true, 2},  // blank lines
             {"\xEF\xBB\xBF{\"a.ab\":[]}", true, 1},                                           // byte-order mark
             {"{\r\n\t\"a.ab\":\t[\"b.ab\", 7, null]\r\n}", true, 1},                          // non-texts skipped
             {R"({"a.ab":"b.ab"})", true, 1},                                                  // no list
             {"{}", true, 0},
             {"", false, 0},
             {"[]", false, 0},
             {R"({"a.ab":[)", false, 0},
         }) {
        auto m = DependencyTable::Parse(c.text);
        ASSERT_EQ(m.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m->size(), c.rows) << c.text;
        }
    }
    // The list keeps its texts in order and drops 7 and null, leaving two entries. A value that is
    // plain text still makes a row, but one marked as not being a list.
    auto m = DependencyTable::Parse("{\r\n\t\"a.ab\":\t[\"b.ab\", 7, null, \"c.ab\"], \"x.ab\": \"y\"\r\n}");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at("a.ab").deps, (std::vector<std::string>{"b.ab", "c.ab"}));
    EXPECT_TRUE(m->at("a.ab").isList);
    EXPECT_FALSE(m->at("x.ab").isList);
}

TEST_F(DependencyTest, FileIsReadAgainOnlyWhenItChanges) {
    const std::string path = writable.File("deps.json");
    EXPECT_FALSE(DependencyTable::FromFile(path));  // missing
    WriteAt(path, R"({"a.ab":["b.ab"]})");
    // Throughout this test a write or removal is followed by a Step before the next read, so
    // nothing is claimed about a read made straight after a write.
    Step(1);
    auto first = DependencyTable::FromFile(path);
    ASSERT_TRUE(first);
    Step(1);
    // The pointers are equal, so the table is shared and was not parsed a second time.
    EXPECT_EQ(DependencyTable::FromFile(path).get(), first.get());  // unchanged: the kept table

    // A new stamp or size is a new table; broken JSON is none, and its
    // mending is seen once written.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
    // The text grows from 17 to 24 bytes, so the change shows by size even where file stamps are
    // too coarse to differ.
    WriteAt(path, R"({"a.ab":["c.ab","d.ab"]})");
    Step(1);
    auto second = DependencyTable::FromFile(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->at("a.ab").deps, (std::vector<std::string>{"c.ab", "d.ab"}));
    EXPECT_EQ(first->at("a.ab").deps, (std::vector<std::string>{"b.ab"}));  // a holder keeps its copy
    WriteAt(path, "{ broken");
    Step(1);
    // Broken text gives none, not the last good table. The failure must not stick either: the
    // mended file is read again below.
    EXPECT_FALSE(DependencyTable::FromFile(path));
    WriteAt(path, R"({"z.ab":[]})");
    Step(1);
    auto third = DependencyTable::FromFile(path);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->count("z.ab"), 1u);
    std::filesystem::remove(path);
    Step(1);
    EXPECT_FALSE(DependencyTable::FromFile(path));
}

TEST_F(DependencyTest, FacadeListsOnlyTheMissingBundles) {
    WriteAt(CLoaderManager::DependencyTablePath(),
            R"({"efx_fire.ab":["tex_a.ab","tex_b.ab"],"sce_1.ab":"tex_a.ab","ui_x.ab":["tex_a.ab"]})");
    // The content is no real bundle; for this list it matters just that the file is there.
    PutLocal("tex_b", "x");
    auto facade = CLoaderManager::GetInstance();
    Step(1);
    struct Case {
        std::string name;
        std::vector<std::string> out;
    };
    for (const Case& c : std::vector<Case>{
             {"efx_fire", {"tex_a", "efx_fire"}},  // tex_b is on the device
             {"sce_1", {"sce_1"}},                 // not a list
             {"sce_none", {"sce_none"}},           // not in the table
             {"ui_x", {"ui_x"}},                   // only effects and scenes have dependencies
         }) {
        // For efx_fire the row names tex_a.ab and tex_b.ab. tex_b is dropped as present, the
        // extension is cut off, and the asked name comes last, after what it depends on.
        EXPECT_EQ(facade->GetDependencyAssets(c.name), c.out) << c.name;
    }
    PutLocal("efx_fire", "x");
    // Once the effect's own bundle is on the device it drops out too, leaving tex_a. There is no
    // Step in between, so a newly stored bundle must count at once.
    EXPECT_EQ(facade->GetDependencyAssets("efx_fire"), (std::vector<std::string>{"tex_a"}));
}

TEST_F(DependencyTest, ManagerFallsBackToTheShippedTable) {
    resources.Write("txt/" + std::string("tb_asset_dependency_data.json"),
                    "\n{\n\n\"efx_fire.ab\": [\"tex_a.ab\"],\n\"sce_1.ab\": []\n}\n");
    // Outside the fetching platforms the shipped table is read at once.
    engine::Application::SetPlatform(static_cast<engine::RuntimePlatform>(17));
    CDependenceManager* deps = CDependenceManager::getInstance();
    ASSERT_TRUE(deps);
    int finished = 0;
    deps->Init([&] { ++finished; });
    // No Step has run since Init, so the callback was called before Init returned.
    EXPECT_EQ(finished, 1);
    struct Case {
        std::string name;
        std::optional<std::vector<std::string>> out;
    };
    for (const Case& c : std::vector<Case>{
             {"efx_fire", std::vector<std::string>{"tex_a.ab", "efx_fire.ab"}},
             {"efx_fire.ab", std::vector<std::string>{"tex_a.ab", "efx_fire.ab"}},
             {"sce_1", std::vector<std::string>{"sce_1.ab"}},
             {"missing", std::nullopt},
         }) {
        // The name may come with or without its extension, and the answers carry it, unlike the
        // facade's. A row with an empty list still yields the bundle itself; a name with no row
        // yields no value.
        EXPECT_EQ(deps->GetDependencies(c.name), c.out) << c.name;
        // The script-side call turns "no row" into an empty list. The two stay distinguishable,
        // because a known name has at least its own bundle in the answer.
        EXPECT_EQ(deps->GetDependenciesByLua(c.name), c.out.value_or(std::vector<std::string>{})) << c.name;
    }
    // A completion with nothing stored falls back to the shipped table again.
    deps->OnComplete();
    // The second completion must not call the Init callback again, so the count stays at 1.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(deps->Table().size(), 2u);
}

TEST_F(DependencyTest, PresenceIsKeptUntilTheFolderChanges) {
    using CLoader::FilePresence;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(writable.Path()) / "presence";
    fs::create_directories(dir);
    const std::string a = (dir / "a.ab").string(), b = (dir / "b.ab").string();
    // Creating or removing a file renews its folder's time stamp. Setting the stamp 30 seconds
    // back makes the folder count as settled, which is needed before answers are kept.
    auto settle = [&] { fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::seconds(30)); };

    // A folder that just changed is asked each time.
    EXPECT_FALSE(FilePresence::Exists(b));
    WriteAt(b, "x");
    EXPECT_TRUE(FilePresence::Exists(b));

    // A settled folder's answers are kept within the frame; an entry made
    // by another writer is seen from the next frame on, one made by our own
    // writers (Changed) at once.
    settle();
    Step();
    // This miss is what gets remembered: the file written next stays unseen until the following
    // Step.
    EXPECT_FALSE(FilePresence::Exists(a));
    WriteAt(a, "x");
    EXPECT_FALSE(FilePresence::Exists(a));
    Step();
    EXPECT_TRUE(FilePresence::Exists(a));
    settle();
    Step();
    EXPECT_TRUE(FilePresence::Exists(a));
    fs::remove(a);
    // Without this call the remembered "present" could still be given in this frame, as no Step
    // follows the removal.
    FilePresence::Changed(a);
    EXPECT_FALSE(FilePresence::Exists(a));
    // A folder, not a file, is not a bundle; a missing folder holds nothing.
    EXPECT_FALSE(FilePresence::Exists(dir.string() + "/"));
    // Neither the folder "none" nor the file exists, and the answer must be a plain false, not an
    // exception.
    EXPECT_FALSE(FilePresence::Exists((dir / "none" / "c.ab").string()));
}
