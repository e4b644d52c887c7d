// The avatar registry's tick and the part merge, each beside a yardstick in
// the same run:
//  - CAvatarManager::onUpdate with 500 registered avatars and 100 server
//    moves a frame, with and without 10 creations a frame (creations come
//    from idle pooled objects, so the loader answers at once); heap
//    allocations per frame reported; against applying the same 100 moves to
//    plain records found in a map;
//  - MergePart of four parts of about 5,000 vertices each into the root's
//    renderer, against a plain concatenation of the same arrays.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/SkinnedMeshRenderer.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/world/CAvaPartData.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CamCtrl.h"
#include "system/world/WorldComponents.h"

namespace {

using engine::Ref;
using engine::Vector3;

// Gives a benchmark an empty world. Engine::Reset comes first, since the component registration
// and the camera made below belong to the fresh engine. The pool and the five singletons are
// cleared too, so avatars or cached assets of an earlier benchmark in the same process do not
// carry over into the next measurement.
void FreshEngine() {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    RegisterWorldComponents();
    engine::Log::SetLogEnabled(false);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    CLoader::CPoolManager::ResetForTests();
    CLoaderManager::m_instance.reset();
    CLoader::CLoaderManager::m_instance.reset();
    CAvatarManager::g_instance.reset();
    CamCtrl::g_instance.reset();
    CSceneManager::g_instance.reset();
    engine::GameObject::DontDestroyOnLoad(engine::GameObject::Create("Main Camera"));
}

constexpr int kAvatars = 500;
constexpr int kMoves = 100;

// moveUids and movePos are parallel: entry k of one belongs to entry k of the other, so both must
// grow together and share one cursor.
struct World {
    std::vector<Ref<CAvatar>> avatars;
    std::vector<uint32_t> moveUids;
    std::vector<Vector3> movePos;
};

// Needs FreshEngine to have run. The fixed seed repeats the same draws on each run, so timings of
// two runs compare like with like.
World Populate() {
    CAvatarManager* reg = CAvatarManager::getInstance();
    std::mt19937 rng(35);
    std::uniform_real_distribution<float> pos(0, 64);
    World w;
    for (int i = 1; i <= kAvatars; ++i) {
        Ref<engine::GameObject> go = engine::GameObject::Create("ava_" + std::to_string(i));
        go->GetTransform()->SetPosition(Vector3(pos(rng), 0, pos(rng)));
        Ref<CAvatar> a = go->AddComponent<CAvatar>();
        // Avatar 1 and the multiples of 3 get type 1, the remaining multiples of 17 get type 8,
        // and the others get type 2. So 34 is type 8 but 51 is type 1. Over 500 avatars that makes
        // 167, 20 and 313.
        const int32_t type = i == 1 || i % 3 == 0 ? 1 : (i % 17 == 0 ? 8 : 2);
        reg->RegisterAvatar(static_cast<uint32_t>(i), type, a.get());
        w.avatars.push_back(a);
    }
    reg->SetMyself(w.avatars[0].get());
    std::uniform_int_distribution<uint32_t> uid(1, kAvatars);
    // Draws 1,600 moves, enough for 16 frames before the cursor wraps. The uids are drawn
    // independently, so one frame may move the same avatar twice. Targets span 0 to 6400, a
    // hundred times the range of the starting positions.
    for (int i = 0; i < kMoves * 16; ++i) {
        w.moveUids.push_back(uid(rng));
        w.movePos.push_back(Vector3(pos(rng) * 100, 0, pos(rng) * 100));
    }
    return w;
}

// The argument is the number of creations a frame, 0 or 10. Setup and warm-up stay outside the
// timed loop, which covers queueing the moves, the creations and removals, and one onUpdate.
void BM_AvatarTick_500Avatars100Moves(benchmark::State& state) {
    FreshEngine();
    const int creations = static_cast<int>(state.range(0));
    World w = Populate();
    CAvatarManager* reg = CAvatarManager::getInstance();
    // Idle copies of the created asset: each creation takes one, each
    // removal gives one back a tick later.
    Ref<engine::GameObject> model = engine::GameObject::Create("ava_bench");
    // Added before the copies are made, so that each one is instantiated with the component
    // already on it.
    model->AddComponent<CAvatar>();
    // Named as the loader names its copies, so removals pool them under the asset's name.
    for (int i = 0; i < 4 * creations + 1; ++i) {
        Ref<engine::GameObject> copy = engine::GameObject::Instantiate(model);
        copy->SetName("ava_bench");
        CLoader::CPoolManager::GetInstance()->CacheGameObject("ava_bench", copy.get());
    }
    auto d = std::make_shared<CAvatarData>();
    d->uid = 9999;
    d->assetPath = "ava_bench";
    reg->CreateMyself(d);  // opens creation
    // New uids start above the 500 registered ones and the 9999 used for myself, so a creation
    // does not collide with a live avatar.
    uint32_t next = 10000;
    size_t cursor = 0;
    uint64_t allocs = 0;
    // Warm the queues and records first.
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < kMoves; ++i) reg->MoveAvatar(w.moveUids[i], w.movePos[i], 0.5f);
        reg->onUpdate();
    }
    for (auto _ : state) {
        // The count spans the whole frame body, so the records this loop makes with make_shared
        // are included along with what the registry allocates.
        const uint64_t before = g_allocs.load(std::memory_order_relaxed);
        for (int i = 0; i < kMoves; ++i) {
            reg->MoveAvatar(w.moveUids[cursor], w.movePos[cursor], 0.5f);
            cursor = (cursor + 1) % w.moveUids.size();
        }
        for (int i = 0; i < creations; ++i) {
            auto rec = std::make_shared<CAvatarData>();
            rec->uid = next++;
            rec->assetPath = "ava_bench";
            rec->avaType = 2;
            rec->isInitCapsule = false;
            reg->CreateAvatar(std::move(rec));
            // Keeps the last two frames' creations alive. With 10 a frame, creating uid 10020
            // makes next 10021, which passes 10020, and removes 10021 - 1 - 20 = 10000. From then
            // on each creation is paired with one removal and 20 stay live, so the 40 copies
            // beyond the one for myself leave room for those still on their way back to the pool.
            if (next > 10000 + 2 * static_cast<uint32_t>(creations)) reg->RemoveAvatar(next - 1 - 2 * creations);
        }
        reg->onUpdate();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
    }
    // The counters are read before the reset below, because reg is a plain pointer into the
    // instance that the reset lets go.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["registered"] = static_cast<double>(reg->m_dicAvatar.size());
    state.counters["loading"] = static_cast<double>(reg->LoadingCount());
    CAvatarManager::g_instance.reset();
    engine::Engine::Reset();
}

// The same moves applied to plain records found in a map.
void BM_AvatarTick_PlainMovesYardstick(benchmark::State& state) {
    struct Plain {
        Vector3 target;
        float dis = 0;
    };
    std::map<uint32_t, Plain> records;
    // Every uid is inserted up front, so the operator[] in the timed loop only finds records and
    // does not allocate nodes.
    for (uint32_t i = 1; i <= kAvatars; ++i) records[i] = {};
    std::mt19937 rng(35);
    std::uniform_int_distribution<uint32_t> uid(1, kAvatars);
    std::uniform_real_distribution<float> pos(0, 6400);
    std::vector<uint32_t> uids;
    std::vector<Vector3> targets;
    for (int i = 0; i < kMoves * 16; ++i) {
        uids.push_back(uid(rng));
        targets.push_back(Vector3(pos(rng), 0, pos(rng)));
    }
    size_t cursor = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            const Vector3 p = targets[cursor];
            Plain& r = records[uids[cursor]];
            // Scales the position down by 100 and takes the middle of the unit cell: 250 gives 2
            // and then 2.5. The cast truncates toward zero, which equals rounding down here
            // because positions are not negative.
            r.target = Vector3(static_cast<float>(static_cast<int>(p.x / 100)) + 0.5f, 0,
                               static_cast<float>(static_cast<int>(p.z / 100)) + 0.5f);
            r.dis = 0.5f;
            cursor = (cursor + 1) % uids.size();
        }
        benchmark::DoNotOptimize(records);
    }
}

BENCHMARK(BM_AvatarTick_500Avatars100Moves)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvatarTick_PlainMovesYardstick)->Unit(benchmark::kMicrosecond);

constexpr int kPartVertices = 5000;
const char* kBones[] = {"Bip001", "Bip001 Pelvis", "Bip001 Spine1", "Bip001 Head", "Bip001 L Hand", "Bip001 R Hand"};

// Builds one part from its seed, so the merge and its yardstick get identical arrays for seeds 1
// to 4.
Ref<engine::Mesh> PartMesh(int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> v(-1, 1);
    Ref<engine::Mesh> m = engine::MakeRef<engine::Mesh>("part" + std::to_string(seed));
    for (int i = 0; i < kPartVertices; ++i) {
        m->vertices.emplace_back(v(rng), v(rng), v(rng));
        m->normals.emplace_back(0, 1, 0);
        m->uv.emplace_back(v(rng), v(rng));
        // Each vertex is shared half and half by two neighbouring bones, wrapping at the end:
        // vertex 5 uses bones 5 and 0. The 6 must match both the length of kBones and the
        // bindposes below.
        m->boneWeights.push_back({i % 6, (i + 1) % 6, 0, 0, 0.5f, 0.5f, 0, 0});
    }
    // Overlapping triples, 0 1 2 then 1 2 3, give 4,998 triangles and 14,994 indices a part.
    for (int i = 0; i + 2 < kPartVertices; ++i) {
        m->triangles.push_back(i);
        m->triangles.push_back(i + 1);
        m->triangles.push_back(i + 2);
    }
    m->bindposes.resize(6);
    return m;
}

struct MergeSetup {
    Ref<engine::GameObject> root;
    Ref<CAvatarElementUpdate> merger;
    std::vector<Ref<engine::Mesh>> meshes;
};

// Prepares all that MergePart needs outside the timing: a root with a renderer, one child per bone
// name, and four parts already in the pool.
MergeSetup SetupMerge() {
    FreshEngine();
    MergeSetup s;
    s.root = engine::GameObject::Create("ava_merge");
    s.root->AddComponent<engine::SkinnedMeshRenderer>();
    for (const char* b : kBones) {
        Ref<engine::GameObject> bone = engine::GameObject::Create(b);
        bone->GetTransform()->SetParent(s.root->GetTransform());
    }
    s.merger = s.root->AddComponent<CAvatarElementUpdate>();
    s.merger->SetAvatar(s.root.get());
    const char* slots[] = {"body", "weapon", "wing", "hair"};
    for (int i = 0; i < 4; ++i) {
        s.meshes.push_back(PartMesh(i + 1));
        // The key is built from the same "ava" and slot name that SetData receives below; if the
        // two differed, the cached part would not be the one asked for.
        const std::string key = CAvatarElementUpdate::PartAssetName("ava", slots[i]);
        nlohmann::json bones = nlohmann::json::array();
        for (const char* b : kBones) bones.push_back(b);
        Ref<engine::DataAsset> d =
            engine::MakeRef<engine::DataAsset>(key, CAvaPartData::kTypeName, nlohmann::json{{"content", bones}});
        d->SetReference("mesh", s.meshes.back());
        d->SetReference("material", engine::MakeRef<engine::Material>(std::string("mat_") + slots[i]));
        // Cached before SetData is called, so the part is already in the pool when the merger
        // first hears of it.
        CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(key, d.get());
        CAvatarElementData e;
        e.SetData(slots[i], slots[i], "ava");
        s.merger->SetData(e);
    }
    return s;
}

void BM_MergePart_4x5000(benchmark::State& state) {
    MergeSetup s = SetupMerge();
    for (auto _ : state) {
        // The part data is not set again between iterations, so each pass merges the same four
        // parts anew.
        s.merger->MergePart();
        benchmark::DoNotOptimize(s.root->GetComponent<engine::SkinnedMeshRenderer>()->GetSharedMesh()->vertices.data());
    }
    // Drops the references to the root, merger and meshes while the engine they were made in still
    // stands.
    s = {};
    engine::Engine::Reset();
}

// The same arrays appended one after another, indices moved by hand.
void BM_MergePart_PlainConcatYardstick(benchmark::State& state) {
    std::vector<Ref<engine::Mesh>> meshes;
    for (int i = 0; i < 4; ++i) meshes.push_back(PartMesh(i + 1));
    engine::Mesh out("out");
    for (auto _ : state) {
        // clear() keeps the vectors' capacity, so after the first iteration this measures copying
        // and not memory growth.
        out.vertices.clear();
        out.normals.clear();
        out.uv.clear();
        out.boneWeights.clear();
        out.triangles.clear();
        out.bindposes.clear();
        out.subMeshes.clear();
        for (const auto& m : meshes) {
            // Both offsets must be taken before this part is appended. For the second part they
            // are 5000 and 6, so vertex index 0 becomes 5000 and bone index 3 becomes 9.
            const auto base = static_cast<int32_t>(out.vertices.size());
            const auto bones = static_cast<int32_t>(out.bindposes.size());
            out.vertices.insert(out.vertices.end(), m->vertices.begin(), m->vertices.end());
            out.normals.insert(out.normals.end(), m->normals.begin(), m->normals.end());
            out.uv.insert(out.uv.end(), m->uv.begin(), m->uv.end());
            // The weight is taken by value: the source meshes are reused in each iteration, and
            // shifting them in place would add the offset again every time.
            for (engine::BoneWeight w : m->boneWeights) {
                w.boneIndex0 += bones;
                w.boneIndex1 += bones;
                w.boneIndex2 += bones;
                w.boneIndex3 += bones;
                out.boneWeights.push_back(w);
            }
            out.bindposes.insert(out.bindposes.end(), m->bindposes.begin(), m->bindposes.end());
            // Recorded before the indices are appended, so the start is the current end of the
            // list: 0 for the first part, 14,994 for the second.
            out.subMeshes.push_back(
                {static_cast<int32_t>(out.triangles.size()), static_cast<int32_t>(m->triangles.size())});
            for (int32_t t : m->triangles) out.triangles.push_back(t + base);
        }
        benchmark::DoNotOptimize(out.vertices.data());
    }
}

BENCHMARK(BM_MergePart_4x5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergePart_PlainConcatYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
