#pragma once
// Which bundles came with the application (the first package) and which
// belong to sub-packages downloaded later; for a sub-package asset not yet on
// the device it names a default asset to load instead, by name prefix.
// An empty default means "no substitute": the name itself is loaded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "system/assets/CAvatarElementData.h"

class CDefaultAssetManager {
public:
    static std::shared_ptr<CDefaultAssetManager> getInstance();
    static std::shared_ptr<CDefaultAssetManager> m_instance;

    std::string default_body, default_weapon, default_npc, default_monster, default_wing, default_efx, default_wav,
        default_sce;
    std::string default_tex = "tu_bg_0";
    std::string default_ui_atlas = "ui_atlas_default";

    const std::string KEY_AVA_N = "ava_n_";
    const std::string KEY_AVA_M = "ava_m_";
    const std::string KEY_EFX = "efx_";
    const std::string KEY_EFX_CHIBANG = "efx_chibang_";
    const std::string KEY_WAV = "wav_";
    const std::string KEY_SCE = "sce_";
    const std::string KEY_BODY = "body_";
    const std::string KEY_WEAPON = "weapon_";
    const std::string KEY_UI_ATLAS = "ui_atlas_";
    const std::string KEY_UI_TU_BG = "tu_bg_";
    const std::string KEY_UI_TU_SCE = "tu_sce_";
    const std::string SUFFIX_ASSETS;
    const std::string SUFFIX_UNDERLINE = "_";

    CDefaultAssetManager();

    // Reads both tables afresh.
    void ParseJson();
    // Parses the two table texts (what ParseJson reads from the resources).
    void ParseTables(const std::string& subpackageTable, const std::string& firstTable);

    std::vector<std::string> GetFirstAssets(const std::optional<std::string>& fileExtension) const;
    std::string CheckAsset(const std::string& assetOrgName) const;
    CAvatarElementData CheckAssetElement(CAvatarElementData data) const;
    std::string ReplaceToDefault(const std::string& assetOrgName) const;
    std::string ReplaceToDefaultElement(const std::string& assetOrgName) const;
    void LogAsset(const std::string&) {}
    void SaveHistoryAsset() {}

    // package index -> bundle file names, packages in order of first row.
    std::vector<std::pair<int32_t, std::vector<std::string>>> m_dic_package_assets;
    // first-package asset name -> extension, in table order.
    std::vector<std::pair<std::string, std::string>> m_dic_first_assets;

private:
    // The substitute for the name's prefix; none without a listed prefix.
    const std::string* PrefixSubstitute(const std::string& name) const;
    bool InSubPackage(const std::string& fileName) const { return m_subFiles.count(fileName) != 0; }

    std::unordered_set<std::string> m_firstNames;
    std::unordered_set<std::string> m_subFiles;
};
