// Avatar parts: the merge checked vertex by vertex and bone by bone against
// arrays Python computes, parts from the keep-alive pool and from bundles
// (loaded once, then from the cache), a wrong asset kind, parts arriving
// during a scene load, the one-shot callback, shader references, and the
// registry routing part changes and re-merging empty avatars.

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/SkinnedMeshRenderer.h"
#include "system/world/AvatarFixture.h"
#include "system/world/AvatarShader.h"
#include "system/world/CAvaPartData.h"
#include "system/world/CAvatarBinder.h"
#include "system/world/CAvatarElementUpdate.h"

namespace {

using avatartest::AvatarFixture;
using engine::Ref;
using nlohmann::json;

const std::string kOracle = std::string(GAME_SOURCE_DIR) + "/tests/system/world/part_merge_oracle.py";

// Runs the script and parses what it prints. If the process cannot be started the text stays empty
// and json::parse throws, so the test fails instead of comparing against nothing.
json RunOracle() {
    FILE* p = popen(("python3 " + kOracle).c_str(), "r");
    std::string text;
    char buf[4096];
    while (p && !feof(p)) {
        // The last read is usually short, so the n bytes that arrived are appended and not the
        // whole buffer.
        const size_t n = fread(buf, 1, sizeof buf, p);
        text.append(buf, n);
    }
    if (p) pclose(p);
    return json::parse(text);
}

// Turns the oracle's JSON into an engine mesh. A bone weight is a row of eight numbers, four bone
// indices and then their four weights; a bind pose is a flat row of 16 floats copied index by
// index into the matrix.
Ref<engine::Mesh> MeshFrom(const std::string& name, const json& j) {
    Ref<engine::Mesh> m = engine::MakeRef<engine::Mesh>(name);
    for (const auto& v : j["vertices"])
        m->vertices.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    for (const auto& i : j["triangles"]) m->triangles.push_back(i.get<int32_t>());
    for (const auto& s : j["subMeshes"]) m->subMeshes.push_back({s[0].get<int32_t>(), s[1].get<int32_t>()});
    for (const auto& w : j["boneWeights"])
        m->boneWeights.push_back({w[0].get<int32_t>(), w[1].get<int32_t>(), w[2].get<int32_t>(), w[3].get<int32_t>(),
                                  w[4].get<float>(), w[5].get<float>(), w[6].get<float>(), w[7].get<float>()});
    for (const auto& b : j["bindposes"]) {
        engine::Matrix4x4 mat;
        for (size_t k = 0; k < 16; ++k) mat.m[k] = b[k].get<float>();
        m->bindposes.push_back(mat);
    }
    return m;
}

// A part asset as a bundle holds it.
Ref<engine::DataAsset> PartAsset(const std::string& key, const json& part,
                                 const std::string& shader = "morvek|Mobile/Diffuse") {
    // The bone names go in as the field "content", while mesh and material are attached as object
    // references. The material is created without a shader, although the record names one, so a
    // test can tell whether the named shader was bound to it.
    Ref<engine::DataAsset> d = engine::MakeRef<engine::DataAsset>(
        key, CAvaPartData::kTypeName, json{{"content", part["bones"]}, {"shader", shader}, {"shaderGUID", "g1"}});
    d->SetReference("mesh", MeshFrom(part["name"].get<std::string>(), part));
    d->SetReference("material", engine::MakeRef<engine::Material>("mat_" + part["name"].get<std::string>()));
    return d;
}

// Adds the two things the part tests need beside the registry: a skeleton to merge onto and the
// part requests. The oracle's names are used for the skeleton, so the bones a part asks for are
// looked up against the same list Python used.
class AvatarPartsTest : public AvatarFixture {
protected:
    // The avatar's skeleton under a root that carries the renderer.
    Ref<engine::GameObject> Skeleton(const json& oracle) {
        Ref<engine::GameObject> root = engine::GameObject::Create(oracle["root"].get<std::string>());
        root->AddComponent<engine::SkinnedMeshRenderer>();
        engine::Transform* parent = root->GetTransform();
        // Every new bone is hung under the one before, which gives a single chain: names A, B, C
        // become root/A/B/C.
        for (const auto& name : oracle["skeleton"]) {
            Ref<engine::GameObject> bone = engine::GameObject::Create(name.get<std::string>());
            bone->GetTransform()->SetParent(parent);
            parent = bone->GetTransform();
        }
        return root;
    }
    // The third argument, "ava", has to match the first argument of PartAssetName where tests fill
    // the pools, or the request would ask for another key.
    static CAvatarElementData Element(const std::string& slot, const std::string& asset, uint32_t uid = 0) {
        CAvatarElementData e;
        e.avatarID = uid;
        e.SetData(slot, asset, "ava");
        return e;
    }
};

// Sends the oracle's requests through the merger and compares the result with arrays worked out
// independently in Python. Floats are compared exactly, without a tolerance, so the merge must
// carry the numbers over unchanged.
TEST_F(AvatarPartsTest, MergedArraysMatchPythonVertexByVertexAndBoneByBone) {
    const json oracle = RunOracle();
    Ref<engine::GameObject> root = Skeleton(oracle);
    for (const auto& [name, part] : oracle["parts"].items()) {
        const std::string key = CAvatarElementUpdate::PartAssetName("ava", name);
        // With the parts already in the pool, SetData can finish within the call, which is why the
        // results are checked below without stepping any frames.
        CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(key, PartAsset(key, part).get());
    }
    Ref<CAvatarElementUpdate> e = root->AddComponent<CAvatarElementUpdate>();
    e->SetAvatar(root.get());
    // The callback receives this uid. The elements carry avatarID 0, so the value 77 can come from
    // nowhere else.
    e->uid = 77;
    std::vector<int64_t> calls;
    for (const auto& r : oracle["requests"]) {
        // A callback is used up by one merge, so it is set again before every request.
        e->callback = [&](const script::Value& v) { calls.push_back(v.AsInteger()); };
        e->SetData(Element(r[0].get<std::string>(), r[1].get<std::string>()));
    }
    EXPECT_EQ(calls, (std::vector<int64_t>{77, 77, 77, 77}));  // once per setting
    // Four settings leave three entries: a second request for "body" overwrites the first one's
    // entry in place, and the order of the slots, which decides the order of the merged arrays,
    // stays the same.
    ASSERT_EQ(e->m_partDatas.size(), 3u);
    EXPECT_EQ(e->m_partDatas[0].first, "body");  // replaced, still first

    const json& x = oracle["expected"];
    Ref<engine::SkinnedMeshRenderer> smr = root->GetComponent<engine::SkinnedMeshRenderer>();
    const engine::Mesh& m = *smr->GetSharedMesh();
    // The sizes are asserted before the loops because the loops index the oracle's arrays with the
    // mesh's own counts.
    ASSERT_EQ(m.vertices.size(), x["vertices"].size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_EQ(m.vertices[i], engine::Vector3(x["vertices"][i][0].get<float>(), x["vertices"][i][1].get<float>(),
                                                 x["vertices"][i][2].get<float>()))
            << "vertex " << i;
        const auto& w = x["boneWeights"][i];
        EXPECT_EQ(m.boneWeights[i], (engine::BoneWeight{w[0].get<int32_t>(), w[1].get<int32_t>(), w[2].get<int32_t>(),
                                                        w[3].get<int32_t>(), w[4].get<float>(), w[5].get<float>(),
                                                        w[6].get<float>(), w[7].get<float>()}))
            << "weights " << i;
    }
    // Catches a part whose indices were not moved past the vertices of the parts merged before it.
    EXPECT_EQ(m.triangles, x["triangles"].get<std::vector<int32_t>>());
    ASSERT_EQ(m.subMeshes.size(), x["subMeshes"].size());
    for (size_t i = 0; i < m.subMeshes.size(); ++i)
        EXPECT_EQ(m.subMeshes[i], (engine::SubMeshDescriptor{x["subMeshes"][i][0].get<int32_t>(),
                                                             x["subMeshes"][i][1].get<int32_t>()}));
    ASSERT_EQ(m.bindposes.size(), x["bindposes"].size());
    for (size_t i = 0; i < m.bindposes.size(); ++i)
        for (size_t k = 0; k < 16; ++k) EXPECT_EQ(m.bindposes[i].m[k], x["bindposes"][i][k].get<float>());
    ASSERT_EQ(smr->GetBones().size(), x["bones"].size());
    // Order matters here as much as content, since the bone weights refer to bones by their index
    // and not by name.
    for (size_t i = 0; i < smr->GetBones().size(); ++i)
        EXPECT_EQ(smr->GetBones()[i]->GetGameObject()->GetName(), x["bones"][i].get<std::string>()) << "bone " << i;
    ASSERT_EQ(smr->GetSharedMaterials().size(), x["materials"].size());
    for (size_t i = 0; i < x["materials"].size(); ++i)
        EXPECT_EQ(smr->GetSharedMaterials()[i]->GetName(), x["materials"][i].get<std::string>());
    std::string why;
    EXPECT_TRUE(m.IsValid(&why)) << why;
    // The missing bone: one warning naming the part and the bone, however often it merges.
    e->MergePart();
    EXPECT_EQ(log.Count(engine::LogType::Warning, "part_ava_wing_1 is skinned to the bone Bip001 Ghost"), 1);
    // Pool parts keep their shader as stored (no rebinding).
    EXPECT_EQ(smr->GetSharedMaterials()[0]->GetShader(), nullptr);
}

// Follows one merger through a load of the wrong kind, a real bundle load and a repeated request,
// then a second merger through a request made during a scene load.
TEST_F(AvatarPartsTest, BundlePartsLoadOnceAndWrongKindsOrSceneLoadsAreHandled) {
    // A part bundle packed with the engine's writer.
    auto partBundle = [](const std::string& key) {
        engine::BundleWriter w(key, engine::BundleKind::Asset);
        engine::Mesh mesh("m");
        mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.triangles = {0, 1, 2};
        // The mesh, shader and material get their ids first, so the part record added last can
        // point to them by "ref".
        const int meshId = w.AddMesh(mesh);
        const int shader = w.NextId();
        w.AddObject({{"id", shader}, {"kind", "Shader"}, {"name", "Skin_g7"}});
        const int mat = w.NextId();
        // The material names no shader, so the shader found on it later must have come from the
        // part's "shader" and "shaderGUID" fields.
        w.AddObject({{"id", mat}, {"kind", "Material"}, {"name", "mat"}});
        const int id = w.NextId();
        w.AddObject({{"id", id},
                     {"kind", "DataAsset"},
                     {"name", key},
                     {"type", "CAvaPartData"},
                     {"fields",
                      {{"content", {"Bip001"}},
                       {"mesh", {{"ref", meshId}}},
                       {"material", {{"ref", mat}}},
                       {"shader", "asset|Skin"},
                       {"shaderGUID", "g7"}}}});
        w.SetMainAsset(id, engine::AssetKind::Data);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    };
    PutLocal("part_ava_body_9", partBundle("part_ava_body_9"));
    // The key is "part_", the avatar name, "_" and the part name: "ava" and "text_1" give
    // part_ava_text_1. The bundle loads normally, but its main asset is text and not a part
    // record.
    PutLocal("part_ava_text_1", TextBundle("part_ava_text_1", "not a part"));
    // The asset shader the part names, where a synchronous load finds it.
    engine::Ref<engine::Shader> skin = engine::MakeRef<engine::Shader>("Skin_g7");
    CLoader::CPoolManager::GetInstance()->CacheTempObj("Skin_g7", skin.get());

    const json oracle = RunOracle();
    Ref<engine::GameObject> root = Skeleton(oracle);
    Ref<CAvatarElementUpdate> e = root->AddComponent<CAvatarElementUpdate>();
    e->SetAvatar(root.get());
    Ref<engine::SkinnedMeshRenderer> smr = root->GetComponent<engine::SkinnedMeshRenderer>();
    int calls = 0;
    // Set once for both requests below. The rejected part must leave it in place, because the
    // valid part then raises calls to 1 without a new callback being set.
    e->callback = [&](const script::Value&) { ++calls; };

    e->SetData(Element("text", "text_1"));
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("part_ava_text_1 is not CAvaPartData"); })) << log.Dump();
    EXPECT_TRUE(e->m_partDatas.empty());
    EXPECT_EQ(calls, 0);

    e->SetData(Element("body", "body_9"));
    ASSERT_TRUE(FramesUntil([&] { return calls == 1; })) << log.Dump();
    ASSERT_EQ(smr->GetSharedMaterials().size(), 1u);
    EXPECT_EQ(smr->GetSharedMaterials()[0]->GetShader(), skin);  // bound from "asset|Skin" and "g7"
    EXPECT_EQ(smr->GetSharedMesh()->vertices.size(), 3u);

    // Asked again: merged at once from this avatar's cache, no load.
    e->callback = [&](const script::Value&) { ++calls; };
    e->SetData(Element("body", "body_9"));
    // Checked without a frame in between: a new load would still be under way here and calls would
    // be 1.
    EXPECT_EQ(calls, 2);

    // A part that arrives while a scene loads waits for the scene, then
    // applies, and its callback fires once. In the temporary pool the
    // loader answers at once, while the scene is surely still loading.
    const std::string key8 = CAvatarElementUpdate::PartAssetName("ava", "body_8");
    // The weapon's geometry is stored under a body key. The request decides the slot, so any valid
    // part will do, and its vertex count is what the last check looks for.
    CLoader::CPoolManager::GetInstance()->CacheTempObj(key8, PartAsset(key8, oracle["parts"]["weapon_1"]).get());
    Ref<engine::GameObject> other = Skeleton(oracle);
    Ref<CAvatarElementUpdate> late = other->AddComponent<CAvatarElementUpdate>();
    late->SetAvatar(other.get());
    int lateCalls = 0;
    late->callback = [&](const script::Value&) { ++lateCalls; };
    CSceneManager* scenes = CSceneManager::getInstance();
    // No bundle is provided for this scene. The test needs just the time during which IsLoading is
    // true, and that ends even so.
    scenes->loadSceneAsync("sce_missing", nullptr);
    ASSERT_TRUE(scenes->IsLoading());
    late->SetData(Element("body", "body_8"));
    // The part is already available, yet it is held as one pending entry and the callback has not
    // run.
    EXPECT_EQ(late->PendingCount(), 1u);
    EXPECT_EQ(lateCalls, 0);
    ASSERT_TRUE(FramesUntil([&] { return !scenes->IsLoading() && lateCalls > 0; })) << log.Dump();
    // Extra frames after the first callback, so that a second application of the same part would
    // show up in lateCalls.
    Step(5);
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(late->PendingCount(), 0u);
    EXPECT_EQ(other->GetComponent<engine::SkinnedMeshRenderer>()->GetSharedMesh()->vertices.size(),
              oracle["parts"]["weapon_1"]["vertices"].size());
}

// With no parts set, a merge must still finish: it calls back and assigns a mesh with 0 submeshes,
// leaving the lists of bones and materials empty.
TEST_F(AvatarPartsTest, AnEmptyMergeStillCallsBackAndMaterialsAreFoundByPart) {
    Ref<engine::GameObject> root = engine::GameObject::Create("ava");
    Ref<engine::SkinnedMeshRenderer> smr = root->AddComponent<engine::SkinnedMeshRenderer>();
    Ref<CAvatarElementUpdate> e = root->AddComponent<CAvatarElementUpdate>();
    e->SetAvatar(root.get());
    bool called = false;
    e->callback = [&](const script::Value&) { called = true; };
    e->MergePart();
    EXPECT_TRUE(called);
    ASSERT_TRUE(smr->GetSharedMesh());
    EXPECT_EQ(smr->GetSharedMesh()->GetSubMeshCount(), 0);
    EXPECT_TRUE(smr->GetBones().empty() && smr->GetSharedMaterials().empty());

    Ref<engine::Shader> lit = engine::MakeRef<engine::Shader>("Avatar/Lit");
    // The part name is looked for inside the material name, and an empty shader name means no
    // filter. "mat" fits both names, so the shader decides and weapon_mat is returned; "body" fits
    // body_mat, but its shader is Mobile/Diffuse, so the result is null. The "(Instance)" suffix
    // shows that the renderer's own copy is returned and not the shared asset.
    smr->SetSharedMaterials({engine::MakeRef<engine::Material>("body_mat", engine::Shader::Find("Mobile/Diffuse")),
                             engine::MakeRef<engine::Material>("weapon_mat", lit)});
    EXPECT_EQ(e->GetMaterial("weapon", "")->GetName(), "weapon_mat (Instance)");
    EXPECT_EQ(e->GetMaterial("mat", "Avatar/Lit")->GetName(), "weapon_mat (Instance)");
    EXPECT_EQ(e->GetMaterial("body", "Avatar/Lit"), nullptr);
}

// The text before '|' selects the lookup. For "asset" the pool key is the name, "_" and the GUID,
// so "asset|Hair" with "x1" finds Hair_x1; a key that is not found falls back to Mobile/Diffuse,
// while an unknown kind gives null.
TEST_F(AvatarPartsTest, ShaderReferencesBindByKind) {
    Ref<engine::Shader> asset = engine::MakeRef<engine::Shader>("Hair_x1");
    CLoader::CPoolManager::GetInstance()->CacheTempObj("Hair_x1", asset.get());
    const Ref<engine::Shader> diffuse = engine::Shader::Find("Mobile/Diffuse");
    // Without this check a missing built-in shader would make the comparisons below pass as null
    // against null.
    ASSERT_TRUE(diffuse);
    EXPECT_EQ(AvatarShader::Resolve("morvek|Mobile/Diffuse", ""), diffuse);
    EXPECT_EQ(AvatarShader::Resolve("Mobile/Diffuse", ""), diffuse);  // no '|'
    EXPECT_EQ(AvatarShader::Resolve("asset|Hair", "x1"), asset);
    EXPECT_EQ(AvatarShader::Resolve("asset|Hair", "missing"), diffuse);
    EXPECT_EQ(AvatarShader::Resolve("other|Hair", "x1"), nullptr);

    // The binder on a ready-made avatar: entry i of each list together; a
    // reference that names no shader leaves the material's shader.
    Ref<engine::GameObject> go = engine::GameObject::Create("ava_ready");
    // The lists have to be filled before the component wakes, because waking is what binds the
    // shaders. Adding it to an active object would wake it with empty lists.
    go->SetActive(false);
    Ref<CAvatarBinder> b = go->AddComponent<CAvatarBinder>();
    Ref<engine::Shader> old = engine::MakeRef<engine::Shader>("Old");
    // The null in the middle must be skipped without shifting the rest: "c" still pairs with
    // "other|X" at index 2, which resolves to nothing, and so keeps its old shader.
    b->materials = {engine::MakeRef<engine::Material>("a", old), nullptr, engine::MakeRef<engine::Material>("c", old)};
    b->shaders = {"asset|Hair", "morvek|Mobile/Diffuse", "other|X"};
    b->shadersGUID = {"x1", "", ""};
    go->SetActive(true);  // wakes
    EXPECT_EQ(b->materials[0]->GetShader(), asset);
    EXPECT_EQ(b->materials[2]->GetShader(), old);
}

// Checks that the registry finds the avatar by the uid in the element, and that its regular update
// repairs a visible avatar that has lost its mesh.
TEST_F(AvatarPartsTest, TheRegistryRoutesPartsAndMergesVisibleEmptyAvatarsOfThePlayersType) {
    const json oracle = RunOracle();
    const std::string key = CAvatarElementUpdate::PartAssetName("ava", "weapon_1");
    CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(key, PartAsset(key, oracle["parts"]["weapon_1"]).get());

    Ref<engine::GameObject> meGo = engine::GameObject::Create("me");
    Ref<CAvatar> me = meGo->AddComponent<CAvatar>();
    // Both avatars are registered with type 1, so the second one is of the player's type, the case
    // in which the merge check is expected to act.
    ASSERT_TRUE(reg->RegisterAvatar(1, 1, me.get()));
    reg->SetMyself(me.get());
    Ref<engine::GameObject> root = Skeleton(oracle);
    Ref<CAvatar> other = root->AddComponent<CAvatar>();
    ASSERT_TRUE(reg->RegisterAvatar(2, 1, other.get()));
    reg->SetElementData(Element("weapon", "weapon_1", 2));  // no part merger yet: nothing
    EXPECT_FALSE(root->GetComponent<CAvatarElementUpdate>());

    // Creates the merger and gives it the uid the avatar was registered with. After this the same
    // request that did nothing above is carried out.
    other->InitElementUpdate();
    ASSERT_TRUE(other->avatarElementUpdate);
    EXPECT_EQ(other->avatarElementUpdate->uid, 2u);
    reg->SetElementData(Element("weapon", "weapon_1", 2));
    Ref<engine::SkinnedMeshRenderer> smr = root->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(smr->GetSharedMesh());
    EXPECT_EQ(smr->GetSharedMesh()->vertices.size(), 3u);

    // The merge check re-runs the merge for a visible avatar whose mesh is gone.
    smr->SetSharedMesh(nullptr);
    int called = 0;
    other->avatarElementUpdate->callback = [&](const script::Value&) { ++called; };
    // The merge uses the callback up, so a count of 1 after two updates shows that the check did
    // merge, and the mesh is back with its 3 vertices.
    reg->onUpdate();
    reg->onUpdate();
    ASSERT_TRUE(smr->GetSharedMesh());
    EXPECT_EQ(smr->GetSharedMesh()->vertices.size(), 3u);
    EXPECT_EQ(called, 1);
}

}  // namespace
