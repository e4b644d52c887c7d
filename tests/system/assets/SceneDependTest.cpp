// Scene material rebinding placed in a bundle's template: the material list
// refers to the bundle's materials by id, the shader and texture come from
// their own bundles through the loader facade.

#include "engine/Assets.h"
#include "engine/SceneManager.h"
#include "system/assets/AssetsFixture.h"
#include "system/assets/CSceneDepend.h"

using namespace assetstest;
using engine::Ref;

namespace {

class SceneDependTest : public AssetsFixture {};

// Packs a bundle whose main asset is one object with id 1, named like the bundle itself. The
// document is taken by value, so the id, name and kind are filled in on a copy. An extra callback
// may add further objects and has to give them ids other than 1.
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
    // EXPECT is used because the function returns a value; the ASSERT macros return from a void
    // function and would not compile here.
    EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
    return bytes;
}

}  // namespace

TEST_F(SceneDependTest, MaterialsByReferenceAreRebound) {
    CSceneDepend::Register();
    // The shader list's name and the GUID list's entry are joined with an underscore to find a
    // bundle: "asset|Water" with "a1" gives "Water_a1". The queue 2100 differs from the 3000 in
    // the material's list entry, so the test can tell which one wins.
    PutLocal("Water_a1", OneAsset("Water_a1", engine::AssetKind::Shader, {{"renderQueue", 2100}}));
    // The width of 2 is what identifies this texture on the rebound material further down.
    engine::Texture2D tex("tex_1", 2, 1);
    PutLocal("tex_1", [&] {
        engine::BundleWriter w("tex_1", engine::BundleKind::Asset);
        // AddTexture returns the id the writer gave the texture, and SetMainAsset needs that id.
        w.SetMainAsset(w.AddTexture(tex), engine::AssetKind::Texture);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }());

    engine::BundleWriter w("sce_parts", engine::BundleKind::Asset);
    w.AddObject({{"id", 2}, {"kind", "Material"}, {"name", "ground"}});
    w.AddObject({{"id", 3}, {"kind", "Material"}, {"name", "rock"}, {"renderQueue", 2500}});
    // The lists are parallel: index i of each describes the material at index i. Entry 0 sets
    // ground to queue 3000, shader Water_a1 and three properties, of which only _MainTex has a
    // texture ("tex" with "1" gives tex_1). Entry 1 has a null material. Entry 2 names a shader
    // bundle that was never put in place.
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
    // The comparison is between references: the field holds the same material object that
    // LoadAsset returns, not a second one with equal contents.
    EXPECT_EQ(tmpl->mListMaterial[0], ground);
    // The null entry keeps its place. If it were dropped, rock would move to index 1 and be paired
    // with the wrong shader, queue and textures.
    EXPECT_FALSE(tmpl->mListMaterial[1]);
    EXPECT_EQ(tmpl->mListMaterial[2], rock);

    // Placed in the scene, it starts and rebinds.
    Ref<engine::GameObject> placed = engine::GameObject::Instantiate(b->GetMainAsset().As<engine::GameObject>());
    Ref<CSceneDepend> dep = placed->GetComponent<CSceneDepend>();
    ASSERT_TRUE(dep);
    // The instance has its own component but shares the template's materials. That is why the
    // checks below can read the result of rebinding from ground and rock, which were loaded before
    // the instance existed.
    EXPECT_EQ(dep->mListMaterial, tmpl->mListMaterial);
    Step();
    ASSERT_TRUE(ground->GetShader()) << log.Dump();
    EXPECT_EQ(ground->GetShader()->GetName(), "Water_a1");
    // The list's 3000 is in force, not the 2100 of the shader that was just bound.
    EXPECT_EQ(ground->GetRenderQueue(), 3000);
    ASSERT_TRUE(ground->GetMainTexture());
    EXPECT_EQ(ground->GetMainTexture()->GetWidth(), 2);
    // The texture names "tex||" split into "tex" and two empty parts, so _Detail and _Bump are
    // named as properties but get no texture.
    EXPECT_FALSE(ground->GetTexture("_Detail"));
    ASSERT_TRUE(rock->GetShader()) << log.Dump();
    EXPECT_EQ(rock->GetShader()->GetName(), "Mobile/Diffuse");  // its bundle is missing
    // The list holds 0 for this entry, which leaves the 2500 from the material's own document in
    // place.
    EXPECT_EQ(rock->GetRenderQueue(), 2500);
    // The rebinding is done once; afterwards the component is switched off.
    EXPECT_FALSE(dep->GetEnabled());
}

TEST_F(SceneDependTest, AReferenceToAnotherKindRefusesTheBundle) {
    CSceneDepend::Register();
    engine::BundleWriter w("sce_bad", engine::BundleKind::Asset);
    // The id 2 does exist in the bundle, so the reference can be resolved and it is the kind that
    // makes it fail.
    w.AddObject({{"id", 2}, {"kind", "Shader"}, {"name", "NotAMaterial"}});
    w.AddTemplate("depend",
                  {{"name", "depend"},
                   {"components", {{{"type", "CSceneDepend"}, {"fields", {{"mListMaterial", {{{"ref", 2}}}}}}}}}});
    std::string bytes, error;
    ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
    // Cleared here so that the count of one below covers the load alone.
    log.Clear();
    // A wrong kind behind an id fails the whole bundle. In a scene document the same mistake only
    // leaves the field unset, as the next test shows.
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(bytes));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "refers to id 2, Shader 'NotAMaterial', not a Material"))
        << log.Dump();
}

// A scene document (no bundle around it) names its materials by bundle and
// asset name; the loader finds them, the built-in shaders are there without
// any bundle, and a wrong kind or a missing bundle leaves the field unset.
TEST_F(SceneDependTest, ASceneNamesMaterialsOfBundles) {
    CSceneDepend::Register();
    // The loader answers the references; it lives on the main camera, which
    // the client keeps across scene loads.
    engine::GameObject::DontDestroyOnLoad(camera);
    // The result is not needed; the call is made so that the loader is there before the scene's
    // references are read.
    CLoaderManager::GetInstance();
    PutLocal("mat_water", OneAsset("mat_water", engine::AssetKind::Material, json::object()));
    // This bundle holds two materials: the main asset mat_set with queue 2100, and Stone under id
    // 2. It serves both for a reference that names an asset and for one that names the bundle
    // alone.
    PutLocal("mat_set",
             OneAsset("mat_set", engine::AssetKind::Material, {{"renderQueue", 2100}}, [](engine::BundleWriter& w) {
                 w.AddObject({{"id", 2}, {"kind", "Material"}, {"name", "Stone"}});
             }));
    // The main asset here is a shader in spite of the bundle's name. It is the wrong-kind case at
    // the end of the test.
    PutLocal("tex_plain", OneAsset("tex_plain", engine::AssetKind::Shader, json::object()));
    // Builds a scene with one object, Depend, whose material list is the argument. The other lists
    // have three entries whatever the argument's length; the failing cases below pass a single
    // material.
    auto scene = [](json materials) {
        return json{{"objects",
                     {{{"name", "Depend"},
                       {"components",
                        {{{"type", "CSceneDepend"},
                          {"fields",
                           {{"mListMaterial", std::move(materials)},
                            {"mListRenderQueue", {0, 0, 0}},
                            {"mListShader", {"builtin|Particles/Additive", "asset|Water", "builtin|Mobile/Diffuse"}},
                            {"mListShaderGUID", {"", "zz", ""}},
                            {"mListProperty", {"", "", ""}},
                            {"mListTextureName", {"", "", ""}},
                            {"mListTextureGUID", {"", "", ""}}}}}}}}}}};
    };
    // A reference without "asset" means the bundle's main asset, so the third entry gives mat_set
    // while the second picks Stone out of the same bundle.
    engine::SceneManager::RegisterScene(
        "Harbour",
        scene({{{"bundle", "mat_water"}}, {{"bundle", "mat_set"}, {"asset", "Stone"}}, {{"bundle", "mat_set"}}}));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Harbour"));
    Step(2);
    Ref<engine::GameObject> go = engine::GameObject::Find("Depend");
    ASSERT_TRUE(go) << log.Dump();
    Ref<CSceneDepend> dep = go->GetComponent<CSceneDepend>();
    ASSERT_TRUE(dep);
    ASSERT_EQ(dep->mListMaterial.size(), 3u) << log.Dump();
    // Pairs of material name and shader name. The second and third both end with Mobile/Diffuse,
    // but by different ways: the third asks for it, while the second asks for Water_zz and falls
    // back to it.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"mat_water", "Particles/Additive"}, {"Stone", "Mobile/Diffuse"}, {"mat_set", "Mobile/Diffuse"}};
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(dep->mListMaterial[i]) << i << log.Dump();
        EXPECT_EQ(dep->mListMaterial[i]->GetName(), want[i].first);
        ASSERT_TRUE(dep->mListMaterial[i]->GetShader()) << i;
        EXPECT_EQ(dep->mListMaterial[i]->GetShader()->GetName(), want[i].second);
    }
    // The queue entry is 0, so the material keeps the 2100 it was written with.
    EXPECT_EQ(dep->mListMaterial[2]->GetRenderQueue(), 2100);
    EXPECT_FALSE(dep->GetEnabled());
    // The one line: the shader bundle of the second material is nowhere.
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Warning), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Water_zz.ab")) << log.Dump();

    // A shader where a material is wanted, an asset the bundle does not hold,
    // a bundle that is nowhere: the field is not set, with a line that says why.
    struct Case {
        json ref;
        // A part of the error line that the case must produce.
        const char* says;
    };
    const Case cases[] = {
        {{{"bundle", "tex_plain"}}, "finds Shader 'tex_plain', not a Material"},
        {{{"bundle", "mat_set"}, {"asset", "Pebble"}}, "holds no asset 'Pebble'"},
        {{{"bundle", "mat_nowhere"}}, "mat_nowhere.ab"},
    };
    for (const Case& c : cases) {
        // Without this, a line logged in an earlier round could satisfy the checks of this one.
        log.Clear();
        // The same scene name is registered again in each round, so the load that follows has to
        // use the newest document.
        engine::SceneManager::RegisterScene("Bad", scene({c.ref}));
        // A reference that cannot be resolved does not stop the scene from loading; the object and
        // its component are still created.
        ASSERT_TRUE(engine::SceneManager::LoadScene("Bad"));
        Step(2);
        Ref<engine::GameObject> bad = engine::GameObject::Find("Depend");
        ASSERT_TRUE(bad);
        // An unset field is an empty list, not a list with one null in it. A null entry, as in the
        // first test, is a valid value.
        EXPECT_TRUE(bad->GetComponent<CSceneDepend>()->mListMaterial.empty()) << c.ref.dump();
        EXPECT_TRUE(log.Contains(engine::LogType::Error, c.says)) << c.ref.dump() << "\n" << log.Dump();
        // Two lines belong to one failure: the error gives the cause, and this warning names the
        // field that was left alone.
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Field 'mListMaterial' of CSceneDepend not set"))
            << log.Dump();
    }
}

// Inside a bundle a name is no reference: building one bundle never loads another.
TEST_F(SceneDependTest, ABundleTemplateCannotNameAnotherBundle) {
    CSceneDepend::Register();
    CLoaderManager::GetInstance();
    // The named bundle is really there to be loaded, so an empty list below cannot be put down to
    // a missing file.
    PutLocal("mat_water", OneAsset("mat_water", engine::AssetKind::Material, json::object()));
    engine::BundleWriter w("sce_named", engine::BundleKind::Asset);
    const int id = w.AddTemplate(
        "depend",
        {{"name", "depend"},
         {"components", {{{"type", "CSceneDepend"}, {"fields", {{"mListMaterial", {{{"bundle", "mat_water"}}}}}}}}}});
    w.SetMainAsset(id, engine::AssetKind::Template);
    std::string bytes, error;
    ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
    Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromMemory(bytes);
    // Unlike an id that points to the wrong kind, a reference by bundle name does not make this
    // bundle fail; the field is just left empty.
    ASSERT_TRUE(b) << log.Dump();
    EXPECT_TRUE(b->GetMainAsset().As<engine::GameObject>()->GetComponent<CSceneDepend>()->mListMaterial.empty());
    // Both places are checked where a load would leave a trace: the engine's loaded bundles and
    // the loader's pool.
    EXPECT_FALSE(engine::AssetBundle::FindLoaded("mat_water"));
    EXPECT_FALSE(CLoader::CPoolManager::GetInstance()->FindObject("mat_water"));
}
