// Avatar assets in the engine stand-in: skinned meshes with sub-meshes and
// bind poses, animators with their controller's clips, the legacy clip
// player, and the combine that merges avatar parts.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Animation.h"
#include "engine/AssetBundle.h"
#include "engine/Animator.h"
#include "engine/Assets.h"
#include "engine/BundleArchive.h"
#include "engine/MeshCombine.h"
#include "engine/SkinnedMeshRenderer.h"
#include "support/EngineHarness.h"

using namespace engine;
using nlohmann::json;

namespace {

// Runs cmd through the shell and appends its standard output and error output to out. Returns the
// exit code, or -1 if the command could not be started or did not exit normally. The shell splits
// cmd at spaces, so the paths put into it must not contain them.
int RunCommand(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    // pclose waits for the child and returns a wait status, from which the exit code still has to
    // be unpacked.
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The unnamed stream is closed at the end of the statement, so the file is flushed before the
// packer reads it.
void WriteJson(const std::string& path, const json& j) { std::ofstream(path) << j.dump(); }

// Writes x at row 0, column 3, the x offset of a transform for column vectors. It gives bind poses
// that one number tells apart.
Matrix4x4 Translation(float x) {
    Matrix4x4 m;
    m.Set(0, 3, x);
    return m;
}

class SkinnedMeshTest : public support::EngineHarness {
protected:
    // gtest builds a new fixture for each test, so a test never shares this folder object with
    // another.
    support::TempDir work{"skinnedmesh"};
};

// A packed avatar: the source form below is what a content team writes.
TEST_F(SkinnedMeshTest, AnAvatarSourceFolderPacksAndLoadsWhole) {
    const std::string src = work.File("src");
    std::filesystem::create_directories(src);
    // "main" is the id of an entry in objects.json: 10 is the template that GetMainAsset returns
    // below.
    WriteJson(src + "/manifest.json", {{"name", "ava_test"}, {"kind", "asset"}, {"main", 10}});
    json bindposes = json::array();
    // One bind pose for each of the two bones that the mesh's weights refer to.
    for (float x : {0.0f, 1.5f}) {
        Matrix4x4 m = Translation(x);
        // Each matrix is written as a flat list of numbers in the order of its own storage.
        bindposes.push_back(json(std::vector<float>(m.m.begin(), m.m.end())));
    }
    // Entries point at each other by id through "ref"; 11 and 12 are the bones inside the
    // template's hierarchy. The JSON library makes an object of a brace list only if each element
    // is a pair that starts with a string, hence the double braces in {{"ref", 4}}; with single
    // ones it would be an array.
    const json objects = {
        {"objects",
         {{{"id", 1}, {"kind", "AnimationClip"}, {"name", "idle"}, {"length", 1.25}, {"wrapMode", 2}},
          {{"id", 2}, {"kind", "AnimationClip"}, {"name", "skill_attack"}, {"length", 0.5}},
          {{"id", 3},
           {"kind", "Mesh"},
           {"name", "body"},
           {"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
           {"triangles", {0, 1, 2, 2, 1, 3}},
           {"boneWeights",
            {{0, 1, 0, 0, 0.75, 0.25, 0, 0},
             {1, 0, 0, 0, 1, 0, 0, 0},
             {0, 0, 0, 0, 1, 0, 0, 0},
             {1, 0, 0, 0, 1, 0, 0, 0}}},
           {"bindposes", bindposes},
           {"subMeshes", {{0, 3}, {3, 3}}}},
          {{"id", 4}, {"kind", "Shader"}, {"name", "Avatar/Skin"}, {"properties", {"_Color", "_FinalPower"}}},
          {{"id", 5},
           {"kind", "Material"},
           {"name", "body_mat"},
           {"shader", {{"ref", 4}}},
           {"renderQueue", 2450},
           {"floats", {{"_FinalPower", 1.5}}},
           {"colors", {{"_Color", {1, 0.5, 0.25, 1}}}}},
          {{"id", 6},
           {"kind", "DataAsset"},
           {"name", "part_body_1"},
           {"type", "CAvaPartData"},
           {"fields",
            {{"content", {"Bip001 Pelvis", "Bip001 Spine1"}},
             {"mesh", {{"ref", 3}}},
             {"material", {{"ref", 5}}},
             {"shader", "asset|Avatar/Skin"},
             {"shaderGUID", "abc"}}}},
          {{"id", 10},
           {"kind", "Template"},
           {"name", "ava_test"},
           {"object",
            {{"name", "ava_test"},
             {"components",
              {{{"type", "Animator"}, {"fields", {{"clips", {{{"ref", 1}}, {{"ref", 2}}}}, {"speed", 1.5}}}},
               {{"type", "Animation"}, {"fields", {{"clips", {{{"ref", 2}}}}}}},
               {{"type", "SkinnedMeshRenderer"},
                {"fields",
                 {{"sharedMesh", {{"ref", 3}}},
                  {"bones", {{{"ref", 11}}, {{"ref", 12}}}},
                  {"sharedMaterials", {{{"ref", 5}}, {{"ref", 5}}}}}}}}},
             {"children",
              {{{"name", "Bip001 Pelvis"}, {"id", 11}, {"children", {{{"name", "Bip001 Spine1"}, {"id", 12}}}}}}}}}}}}};
    WriteJson(src + "/objects.json", objects);
    const std::string out = work.File("ava_test.ab");
    // This local hides the fixture's log, which is why the next assertions need this->log.
    std::string log;
    // The real packer makes the bundle, so the test covers its output and the engine's loader
    // together. The tool's own output is printed if it fails.
    ASSERT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + src + " " + out, &log), 0) << log;

    Ref<AssetBundle> b = AssetBundle::LoadFromFile(out);
    ASSERT_TRUE(b) << this->log.Dump();
    Ref<Mesh> mesh = b->LoadAsset<Mesh>("body");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    // The second sub-mesh starts at index 3 and is 3 indices long, so it covers the triangle 2, 1,
    // 3.
    EXPECT_EQ(mesh->GetSubMesh(1), (SubMeshDescriptor{3, 3}));
    ASSERT_EQ(mesh->boneWeights.size(), 4u);
    // Four bone indices come first, then their four weights: vertex 0 follows bone 0 by 0.75 and
    // bone 1 by 0.25.
    EXPECT_EQ(mesh->boneWeights[0], (BoneWeight{0, 1, 0, 0, 0.75f, 0.25f, 0, 0}));
    ASSERT_EQ(mesh->bindposes.size(), 2u);
    EXPECT_EQ(mesh->bindposes[1], Translation(1.5f));

    Ref<AnimationClip> idle = b->LoadAsset<AnimationClip>("idle");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->wrapMode, 2);

    Ref<DataAsset> part = b->LoadAsset<DataAsset>("part_body_1");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetType(), "CAvaPartData");
    // The reference must resolve to the same mesh object that LoadAsset returned, not to a second
    // copy.
    EXPECT_EQ(part->GetReference("mesh"), Ref<Object>(mesh.get()));
    Ref<Material> mat = part->GetReference("material").As<Material>();
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->GetRenderQueue(), 2450);
    EXPECT_FLOAT_EQ(mat->GetFloat("_FinalPower"), 1.5f);
    // A shader that came with the bundle can be found by name, and it is the one the material
    // uses.
    EXPECT_EQ(Shader::Find("Avatar/Skin"), mat->GetShader());
    EXPECT_EQ(mat->GetShader()->properties, (std::vector<std::string>{"_Color", "_FinalPower"}));
    // Only "ref" entries are resolved; a string that looks like an asset path stays plain text.
    EXPECT_EQ(part->GetField("shader"), "asset|Avatar/Skin");

    // The template's copy: clips in the controller's order, a state per clip,
    // bones pointing into the copy itself.
    Ref<GameObject> ava = Ref<GameObject>(CopyAsset(b->GetMainAsset().get()).As<GameObject>());
    ASSERT_TRUE(ava);
    Ref<Animator> animator = ava->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    ASSERT_EQ(animator->GetAnimationClips().size(), 2u);
    // The order of the clip references is kept, so index 1 is the entry with id 2.
    EXPECT_EQ(animator->GetAnimationClips()[1]->GetName(), "skill_attack");
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 1.5f);
    animator->Play("skill_attack");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("skill_attack"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0.5f);
    Ref<Animation> legacy = ava->GetComponent<Animation>();
    ASSERT_TRUE(legacy);
    ASSERT_TRUE(legacy->GetState("skill_attack"));
    EXPECT_FLOAT_EQ(legacy->GetState("skill_attack")->length, 0.5f);
    EXPECT_TRUE(legacy->Play("skill_attack"));
    Ref<SkinnedMeshRenderer> smr = ava->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(smr);
    EXPECT_EQ(smr->GetSharedMesh(), mesh);
    ASSERT_EQ(smr->GetBones().size(), 2u);
    // The path is looked up in the copy. A bone still pointing into the template would have the
    // right name but be another object, and the copied avatar's mesh would not follow its own
    // skeleton.
    EXPECT_EQ(smr->GetBones()[1].get(), ava->GetTransform()->Find("Bip001 Pelvis/Bip001 Spine1"));
    // The same material is listed twice, once for each sub-mesh, and the duplicate must not be
    // merged away.
    ASSERT_EQ(smr->GetSharedMaterials().size(), 2u);
    GameObject::DestroyImmediate(ava.get());
}

TEST_F(SkinnedMeshTest, OwnMaterialsTintOneRendererOnly) {
    Ref<Material> shared = MakeRef<Material>("skin", Shader::Find("Mobile/Diffuse"));
    ASSERT_TRUE(shared->GetShader());  // the engine's own shader
    Ref<GameObject> a = GameObject::Create("a"), c = GameObject::Create("c");
    Ref<SkinnedMeshRenderer> ra = a->AddComponent<SkinnedMeshRenderer>();
    Ref<SkinnedMeshRenderer> rc = c->AddComponent<SkinnedMeshRenderer>();
    ra->SetSharedMaterials({shared});
    rc->SetSharedMaterials({shared});
    // GetMaterials gives the renderer its own copies on first use, so this colour goes to the copy
    // and not to the shared material.
    ra->GetMaterials()[0]->SetColor("_Color", Color(1, 0, 0, 1));
    EXPECT_EQ(ra->GetMaterials()[0]->GetName(), "skin (Instance)");
    // If each call made a new copy, a colour set through one call would be lost to the next.
    EXPECT_EQ(ra->GetMaterials()[0], ra->GetMaterials()[0]);  // made once
    EXPECT_FALSE(shared->HasProperty("_Color"));
    // This call makes c's own copy from the shared material, which still has no colour.
    EXPECT_FALSE(rc->GetMaterials()[0]->HasProperty("_Color"));
}

TEST_F(SkinnedMeshTest, CombineKeepsSubMeshesApartAndOffsetsBones) {
    // Part a: 3 vertices, 2 bones, two sub-meshes; part b: 3 vertices, 1
    // bone, no uv (so the result has none).
    Ref<Mesh> a = MakeRef<Mesh>("a"), b = MakeRef<Mesh>("b");
    a->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a->uv = {{0, 0}, {1, 0}, {0, 1}};
    // The second triangle is the first one reversed, so the result shows which sub-mesh each index
    // came from.
    a->triangles = {0, 1, 2, 2, 1, 0};
    a->subMeshes = {{0, 3}, {3, 3}};
    a->boneWeights = {{1, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 0.5f, 0.5f, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}};
    a->bindposes = {Translation(0), Translation(1)};
    b->vertices = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    b->triangles = {2, 1, 0};
    b->boneWeights = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}};
    b->bindposes = {Translation(7)};

    Mesh out("merged");
    // The two entries of a follow each other and share one copy of its vertices. The last two
    // entries add nothing: b has no sub-mesh 3, and a null mesh is skipped.
    MeshCombine::CombineMeshes(out, {{a, 0}, {a, 1}, {b, 0}, {b, 3}, {nullptr, 0}});
    ASSERT_EQ(out.vertices.size(), 6u);  // a's vertices once for its run
    EXPECT_EQ(out.vertices[3], Vector3(5, 5, 5));
    EXPECT_TRUE(out.uv.empty());
    // The indices of b move up by the 3 vertices of a: {2, 1, 0} becomes {5, 4, 3}.
    EXPECT_EQ(out.triangles, (std::vector<int32_t>{0, 1, 2, 2, 1, 0, 5, 4, 3}));
    // The third sub-mesh starts at 6, after the six indices taken from a.
    EXPECT_EQ(out.subMeshes, (std::vector<SubMeshDescriptor>{{0, 3}, {3, 3}, {6, 3}}));
    ASSERT_EQ(out.bindposes.size(), 3u);
    EXPECT_EQ(out.bindposes[2], Translation(7));
    EXPECT_EQ(out.boneWeights[1], (BoneWeight{0, 1, 0, 0, 0.5f, 0.5f, 0, 0}));
    // Bone indices shift by the bind poses already merged: bone 0 of b becomes 0 + 2 = 2, where
    // its pose was placed.
    EXPECT_EQ(out.boneWeights[3].boneIndex0, 2);
    std::string why;
    EXPECT_TRUE(out.IsValid(&why)) << why;

    // The target is reused on purpose: combining replaces its old content, so an empty list leaves
    // an empty mesh.
    MeshCombine::CombineMeshes(out, {});
    EXPECT_EQ(out.GetSubMeshCount(), 0);
    EXPECT_TRUE(out.vertices.empty() && out.bindposes.empty());
}

TEST_F(SkinnedMeshTest, MeshArraysRefuseBonesPastTheBindPoses) {
    Mesh m("m");
    m.vertices = {{0, 0, 0}};
    // The weight names bone 2, which needs at least three bind poses; with one, the mesh is
    // invalid.
    m.boneWeights = {{2, 0, 0, 0, 1, 0, 0, 0}};
    m.bindposes = {Matrix4x4()};
    std::string why;
    EXPECT_FALSE(m.IsValid(&why));
    m.bindposes.resize(3);
    EXPECT_TRUE(m.IsValid(&why)) << why;
    Mesh back("back");
    ASSERT_TRUE(DecodeMeshArrays(EncodeMeshArrays(m), back, why)) << why;
    EXPECT_EQ(back.boneWeights, m.boneWeights);
    std::string bytes = EncodeMeshArrays(m);
    // Data that is one byte short must be refused, not decoded into a partial mesh.
    bytes.pop_back();
    EXPECT_FALSE(DecodeMeshArrays(bytes, back, why));
}

TEST_F(SkinnedMeshTest, AnimatorSpeedScalesTimeAndLegacyClipsCrossFade) {
    Ref<GameObject> go = GameObject::Create("ani");
    Ref<Animator> animator = go->AddComponent<Animator>();
    animator->AddState("run", 2.0f);
    animator->Play("run");
    animator->SetSpeed(0.5f);
    animator->Update(1.0f);
    // 1 second at speed 0.5 advances 0.5 seconds, a quarter of the 2 second state.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    // Speed 0 holds the state where it is and does not rewind it.
    animator->SetSpeed(0);
    animator->Update(1.0f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

    Ref<Animation> legacy = go->AddComponent<Animation>();
    legacy->AddClip("idle", 1);
    legacy->AddClip("walk", 1);
    legacy->GetState("walk")->speed = 2;
    EXPECT_TRUE(legacy->Play("idle"));
    EXPECT_TRUE(legacy->CrossFade("walk", 0.2f));
    // An unknown clip is refused, and the next checks show that it does not disturb the one
    // playing.
    EXPECT_FALSE(legacy->CrossFade("fly", 0.2f));
    EXPECT_TRUE(legacy->IsPlaying("walk"));
    // The target counts as playing as soon as the fade is requested, and the clip it replaces no
    // longer does, though no time has passed.
    EXPECT_FALSE(legacy->IsPlaying("idle"));
    legacy->Stop();
    // The log records requests and not results, so the refused fade to "fly" appears in it too.
    EXPECT_EQ(legacy->GetCallLog(),
              (std::vector<std::string>{"Play idle", "CrossFade walk 0.2", "CrossFade fly 0.2", "Stop"}));
}

}  // namespace
