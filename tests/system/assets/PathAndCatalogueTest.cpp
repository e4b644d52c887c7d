// The platform-by-path table and the catalogue's prefix and substitute table.

#include "system/assets/AssetsFixture.h"

using namespace assetstest;
using CLoader::CLoaderPath;
using engine::RuntimePlatform;

namespace {
class PathTest : public AssetsFixture {};
class CatalogueTest : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        cat = CDefaultAssetManager::getInstance();
        // Package 2 first, so packages are visited in order of their first row;
        // a CR LF pair leaves an empty piece that is skipped.
        cat->ParseTables(
            "2|0|ava_n_guard.ab\r\n1|0|efx_chibang_01.ab\n1|0|efx_fire.ab\n1|0|tu_sce_1.ab\n1|0|tu_bg_9.ab\n"
            "1|0|misc_thing.ab\n1|0|shared.ab\n2|0|part_a_b_c_body_7.ab\n2|0|part_a_b_c_weapon_7.ab\nbad|0|x.ab\n",
            "shared|.ab\nfirst_demo|.zip\nui_main|.ab\nsecond|.zip\n");
    }
    std::shared_ptr<CDefaultAssetManager> cat;
};
}  // namespace

TEST_F(PathTest, FoldersAndPrefixesByPlatform) {
    const std::string data = readonly.Path() + "/app/Data", w = writable.Path(), r = readonly.Path();
    const std::string beside = readonly.Path() + "/app/assets/";
    const auto other = static_cast<RuntimePlatform>(17);  // a platform none of the branches names
    struct Case {
        RuntimePlatform platform;
        std::string persis, streamingSync, streamingAsync, localPrefix, shippedPrefix;
    };
    const std::string editor = data + "/AssetProject/Editor/AssetBundles/windows/";
    for (const Case& c : std::vector<Case>{
             {RuntimePlatform::Android, w + "/assets/", data + "!assets/assets/", r + "/assets/", "file://", ""},
             {RuntimePlatform::IPhonePlayer, w + "/assets/", r + "/assets/", r + "/assets/", "file:///", "file:///"},
             {RuntimePlatform::WindowsPlayer, w + "/assets/", r + "/assets/", r + "/assets/", "file:///", "file:///"},
             {RuntimePlatform::WindowsEditor, editor, editor, editor, "file:///", "file:///"},
             {other, beside, beside, beside, "", ""},
         }) {
        engine::Application::SetPlatform(c.platform);
        SCOPED_TRACE(static_cast<int>(c.platform));
        EXPECT_EQ(CLoaderPath::GetABPathPersis(), c.persis);
        EXPECT_EQ(CLoaderPath::GetABPathStreaming(true), c.streamingSync);
        EXPECT_EQ(CLoaderPath::GetABPathStreaming(false), c.streamingAsync);
        EXPECT_EQ(CLoaderPath::FormatPrefix(c.persis + "a.ab"), c.localPrefix + c.persis + "a.ab");
        EXPECT_EQ(CLoaderPath::FormatPrefix(c.streamingAsync + "a.ab"),
                  (c.platform == RuntimePlatform::Android ? "" : c.shippedPrefix) + c.streamingAsync + "a.ab");
    }
    engine::Application::SetPlatform(RuntimePlatform::WindowsEditor);
    CLoaderPath::set_platformEditor(RuntimePlatform::Android);
    EXPECT_EQ(CLoaderPath::GetABPathPersis(), data + "/AssetProject/Editor/AssetBundles/android/");
    EXPECT_EQ(CLoaderPath::GetABPathStreaming(false), data + "/AssetProject/Editor/AssetBundles/android/");
    CLoaderPath::set_platformEditor(RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(CLoaderPath::GetABPathPersis(), data + "/AssetProject/Editor/AssetBundles/ios/");
}

// On the Windows player one per-game folder inside the writable folder holds
// what the hot update writes, what the loader reads first and what the
// on-demand queue stores; a new build version empties that folder, and a
// second game started from the same program folder has its own.
TEST_F(PathTest, WindowsPlayerKeepsDownloadsInThePerGameFolder) {
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    const std::string folder = CLoaderPath::GetABPathPersis();
    EXPECT_EQ(folder, GlobalPath::PATH_ASSETBUNDLE());
    EXPECT_EQ(folder, GlobalPath::targetAssetPath() + "/");
    EXPECT_EQ(folder.compare(0, writable.Path().size(), writable.Path()), 0) << folder;
    EXPECT_EQ(CAssetLoaderManager::SavedPath("efx_a", false), CAssetLoaderManager::SavedPath("efx_a", true));
    // A bundle the hot update stored is the one a load reads.
    WriteAt(GlobalPath::PATH_ASSETBUNDLE() + "ui_hot.ab", TemplateBundle("ui_hot"));
    CLoader::CLoaderManager* loader = CLoaderManager::GetInstance()->Loader();
    std::vector<engine::Ref<engine::Object>> got;
    loader->ABLoadAsyn(
        "ui_hot", [&](const std::string&, engine::Ref<engine::Object> o, const script::Value&) { got.push_back(o); },
        CLoader::LoadType::UI, false, false, {});
    ASSERT_TRUE(FramesUntil([&] { return got.size() == 1; })) << log.Dump();
    ASSERT_TRUE(got[0]) << log.Dump();
    EXPECT_EQ(got[0]->GetName(), "ui_hot");
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.Dump();
    // Another game (another writable folder) does not see it.
    const std::string other = writable.Path() + "/../other_game";
    engine::Application::SetPersistentDataPath(other);
    EXPECT_NE(CLoaderPath::GetABPathPersis(), folder);
    EXPECT_FALSE(std::filesystem::exists(CLoaderPath::GetABPathPersis() + "ui_hot.ab"));
}

TEST_F(CatalogueTest, PrefixTableAndMembership) {
    cat->default_npc = "ava_n_default";
    cat->default_efx = "efx_default";
    cat->default_wing = "efx_chibang_default";
    struct Case {
        std::string name, checked, replaced;
    };
    for (const Case& c : std::vector<Case>{
             {"shared", "shared", "shared"},                        // first package wins over a sub-package
             {"ava_n_guard", "ava_n_default", "ava_n_default"},     // not on the device
             {"ava_n_guard.ab", "ava_n_default", "ava_n_default"},  // with the extension too
             {"efx_chibang_01", "efx_chibang_default", "efx_chibang_default"},
             {"efx_fire", "efx_default", "efx_default"},
             {"tu_sce_1", "tu_bg_0", "tu_bg_0"},
             {"tu_bg_9", "tu_bg_0", "tu_bg_0"},
             {"misc_thing", "misc_thing", "misc_thing"},           // no listed prefix
             {"efx_not_listed", "efx_not_listed", "efx_default"},  // in no sub-package
             {"ui_atlas_x", "ui_atlas_x", "ui_atlas_default"},
         }) {
        EXPECT_EQ(cat->CheckAsset(c.name), c.checked) << c.name;
        EXPECT_EQ(cat->ReplaceToDefault(c.name), c.replaced) << c.name;
    }
    // Downloaded: the sub-package asset itself.
    WriteAt(GlobalPath::PATH_ASSETBUNDLE() + "ava_n_guard.ab", "x");
    EXPECT_EQ(cat->CheckAsset("ava_n_guard"), "ava_n_guard");
}

TEST_F(CatalogueTest, EmptyDefaultsMeanNoSubstitute) {
    // default_npc and default_wav are empty until scripts set them.
    EXPECT_EQ(cat->CheckAsset("ava_n_guard"), "ava_n_guard");
    EXPECT_EQ(cat->ReplaceToDefault("wav_hit"), "wav_hit");
    EXPECT_EQ(cat->ReplaceToDefaultElement("part_a_b_c_body_7"), "part_a_b_c_body_7");
}

TEST_F(CatalogueTest, ElementSubstitutes) {
    cat->default_body = "body_0";
    cat->default_weapon = "weapon_0";
    struct Case {
        std::string name, replaced;
    };
    for (const Case& c : std::vector<Case>{{"part_a_b_c_body_7", "part_a_b_c_body_0"},
                                           {"part_m_f_x_weapon_sword", "part_m_f_x_weapon_0"},
                                           {"part_a_b_c_hair_1", "part_a_b_c_hair_1"},
                                           {"body_1", "body_1"},  // too short: refused safely
                                           {"a_body_", "a_body_"}}) {
        EXPECT_EQ(cat->ReplaceToDefaultElement(c.name), c.replaced) << c.name;
    }
    CAvatarElementData e;
    e.SetData("body", "body_7", "a_b_c");
    EXPECT_EQ(cat->CheckAssetElement(e).partAssetName, "body_0");
    // The weapon test reads the name the body test left.
    cat->default_body = "weapon_from_body";
    EXPECT_EQ(cat->CheckAssetElement(e).partAssetName, "weapon_0");
    e.SetData("body", "hair_7", "a_b_c");  // in no package: unchanged
    EXPECT_EQ(cat->CheckAssetElement(e).partAssetName, "hair_7");
}

TEST_F(CatalogueTest, FirstAssetsAndTablesFromResources) {
    EXPECT_EQ(cat->GetFirstAssets(std::nullopt),
              (std::vector<std::string>{"shared", "first_demo", "ui_main", "second"}));
    EXPECT_EQ(cat->GetFirstAssets(".zip"), (std::vector<std::string>{"first_demo", "second"}));
    ASSERT_EQ(cat->m_dic_package_assets.size(), 2u);
    EXPECT_EQ(cat->m_dic_package_assets[0].first, 2);
    // ParseJson reads the resources named after the platform code.
    resources.Write("txt/tb_subpackage_a_trans.txt", "3|1|wav_x.ab\n");
    resources.Write("txt/list_asset_first.txt", "a|.zip\r\nb|.ab\r\n");
    cat->ParseJson();
    EXPECT_EQ(cat->GetFirstAssets(".zip"), std::vector<std::string>{"a"});
    EXPECT_EQ(cat->m_dic_package_assets.size(), 1u);
}
