// Scene material rebinding placed in a bundle's template: the material list
// refers to the bundle's materials by id, the shader and texture come from
// their own bundles through the loader facade.

#include "engine/Assets.h"
#include "system/assets/AssetsFixture.h"
#include "system/assets/CSceneDepend.h"

using namespace assetstest;
using engine::Ref;

namespace {

class SceneDependTest : public AssetsFixture {};

std::string OneAsset(const std::string& name, engine::AssetKind kind, json doc,
                     const std::function<void(engine::BundleWriter&)>& extra = {}) {
    engine::BundleWriter w(name, engine::BundleKind::Asset);
    doc["id"] = 1;
    doc["name"] = name;
    doc["kind"] = engine::AssetKindName(kind);
    w.AddObject(doc);
    if (extra) extra(w);
    w.SetMainAsset(1, kind);
    std::string bytes, error;
    EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
    return bytes;
}

}  // namespace

TEST_F(SceneDependTest, MaterialsByReferenceAreRebound) {
    CSceneDepend::Register();
    PutLocal("Water_a1", OneAsset("Water_a1", engine::AssetKind::Shader, {{"renderQueue", 2100}}));
    engine::Texture2D tex("tex_1", 2, 1);
    PutLocal("tex_1", [&] {
        engine::BundleWriter w("tex_1", engine::BundleKind::Asset);
        w.SetMainAsset(w.AddTexture(tex), engine::AssetKind::Texture);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }());

    engine::BundleWriter w("sce_parts", engine::BundleKind::Asset);
    w.AddObject({{"id", 2}, {"kind", "Material"}, {"name", "ground"}});
    w.AddObject({{"id", 3}, {"kind", "Material"}, {"name", "rock"}, {"renderQueue", 2500}});
    const int id = w.AddTemplate("depend", {{"name", "depend"},
                                            {"components",
                                             {{{"type", "CSceneDepend"},
                                               {"fields",
                                                {{"mListMaterial", {{{"ref", 2}}, nullptr, {{"ref", 3}}}},
                                                 {"mListRenderQueue", {3000, 0, 0}},
                                                 {"mListShader", {"asset|Water", "asset|Water", "asset|Missing"}},
                                                 {"mListShaderGUID", {"a1", "a1", "zz"}},
                                                 {"mListProperty", {"_MainTex|_Detail|_Bump", "", "_MainTex"}},
                                                 {"mListTextureName", {"tex||", "", ""}},
                                                 {"mListTextureGUID", {"1||", "", ""}}}}}}}});
    w.SetMainAsset(id, engine::AssetKind::Template);
    std::string bytes, error;
    ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
    Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(b) << log.Dump();
    Ref<engine::Material> ground = b->LoadAsset<engine::Material>("ground"),
                          rock = b->LoadAsset<engine::Material>("rock");
    Ref<CSceneDepend> tmpl = b->GetMainAsset().As<engine::GameObject>()->GetComponent<CSceneDepend>();
    ASSERT_TRUE(tmpl);
    ASSERT_EQ(tmpl->mListMaterial.size(), 3u);
    EXPECT_EQ(tmpl->mListMaterial[0], ground);
    EXPECT_FALSE(tmpl->mListMaterial[1]);
    EXPECT_EQ(tmpl->mListMaterial[2], rock);

    // Placed in the scene, it starts and rebinds.
    Ref<engine::GameObject> placed = engine::GameObject::Instantiate(b->GetMainAsset().As<engine::GameObject>());
    Ref<CSceneDepend> dep = placed->GetComponent<CSceneDepend>();
    ASSERT_TRUE(dep);
    EXPECT_EQ(dep->mListMaterial, tmpl->mListMaterial);
    engine::Shader::Add(engine::MakeRef<engine::Shader>("Mobile/Diffuse"));
    Step();
    ASSERT_TRUE(ground->GetShader()) << log.Dump();
    EXPECT_EQ(ground->GetShader()->GetName(), "Water_a1");
    EXPECT_EQ(ground->GetRenderQueue(), 3000);
    ASSERT_TRUE(ground->GetMainTexture());
    EXPECT_EQ(ground->GetMainTexture()->GetWidth(), 2);
    EXPECT_FALSE(ground->GetTexture("_Detail"));
    ASSERT_TRUE(rock->GetShader()) << log.Dump();
    EXPECT_EQ(rock->GetShader()->GetName(), "Mobile/Diffuse");  // its bundle is missing
    EXPECT_EQ(rock->GetRenderQueue(), 2500);
    EXPECT_FALSE(dep->GetEnabled());
}

TEST_F(SceneDependTest, AReferenceToAnotherKindRefusesTheBundle) {
    CSceneDepend::Register();
    engine::BundleWriter w("sce_bad", engine::BundleKind::Asset);
    w.AddObject({{"id", 2}, {"kind", "Shader"}, {"name", "NotAMaterial"}});
    w.AddTemplate("depend",
                  {{"name", "depend"},
                   {"components", {{{"type", "CSceneDepend"}, {"fields", {{"mListMaterial", {{{"ref", 2}}}}}}}}}});
    std::string bytes, error;
    ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
    log.Clear();
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(bytes));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "refers to id 2, Shader 'NotAMaterial', not a Material"))
        << log.Dump();
}
