#include "system/assets/CDefaultAssetManager.h"

#include <charconv>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/core/settings/GlobalPath.h"

std::shared_ptr<CDefaultAssetManager> CDefaultAssetManager::m_instance;

namespace {

// compare clamps the length to what s has, so a name shorter than the prefix is simply unequal.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

bool EndsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Rows split at every CR and every LF; empty pieces skipped.
template <typename Fn>
void ForEachRow(const std::string& text, Fn fn) {
    size_t start = 0;
    // Runs one step past the end so that a last row without a line break is delivered too. The
    // views passed to fn point into text, so whatever is kept must be copied.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) fn(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    }
}

// Empty fields are kept, so a column's index does not shift: "3||a.ab" gives "3", "" and "a.ab".
// Even an empty row gives one field.
std::vector<std::string_view> Fields(std::string_view row) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= row.size(); ++i) {
        if (i == row.size() || row[i] == '|') {
            out.push_back(row.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string ResourceText(const std::string& path) {
    engine::Ref<engine::TextAsset> t = engine::Resources::LoadTextAsset(path);
    // A missing resource reads as empty text, which leaves its table without rows.
    return t ? t->GetText() : std::string();
}

}  // namespace

CDefaultAssetManager::CDefaultAssetManager() : SUFFIX_ASSETS(GlobalPath::Extension_Asset) {}

std::shared_ptr<CDefaultAssetManager> CDefaultAssetManager::getInstance() {
    if (!m_instance) {
        m_instance = std::make_shared<CDefaultAssetManager>();
        m_instance->ParseJson();
    }
    return m_instance;
}

void CDefaultAssetManager::ParseJson() {
    ParseTables(ResourceText("txt/tb_subpackage_" + GlobalPath::platType() + "_trans"),
                ResourceText("txt/list_asset_first"));
}

void CDefaultAssetManager::ParseTables(const std::string& subpackageTable, const std::string& firstTable) {
    // All four containers are emptied first, so parsing again leaves no rows from the earlier
    // tables.
    m_dic_package_assets.clear();
    m_dic_first_assets.clear();
    m_firstNames.clear();
    m_subFiles.clear();
    // Maps a package number to its position in m_dic_package_assets. Rows for packages 5, 2, 5
    // create entries 0 and 1, and the third row is added to entry 0, which keeps the order of
    // first appearance.
    std::unordered_map<int32_t, size_t> packageAt;
    ForEachRow(subpackageTable, [&](std::string_view row) {
        std::vector<std::string_view> f = Fields(row);
        int32_t index = 0;
        // Rows without a package number or a file name are not rows of the table.
        if (f.size() < 3 || f[2].empty()) return;
        auto [p, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), index);
        // The whole field must be a number: "12a" is refused although from_chars reads 12 from it.
        if (ec != std::errc() || p != f[0].data() + f[0].size()) return;
        auto [it, added] = packageAt.emplace(index, m_dic_package_assets.size());
        if (added) m_dic_package_assets.emplace_back(index, std::vector<std::string>{});
        m_dic_package_assets[it->second].second.emplace_back(f[2]);
        m_subFiles.emplace(f[2]);
    });
    ForEachRow(firstTable, [&](std::string_view row) {
        std::vector<std::string_view> f = Fields(row);
        if (f.empty() || f[0].empty()) return;
        std::string name(f[0]);
        if (!m_firstNames.insert(name).second) return;  // the first row of a name counts
        m_dic_first_assets.emplace_back(std::move(name), f.size() > 1 ? std::string(f[1]) : std::string());
    });
}

std::vector<std::string> CDefaultAssetManager::GetFirstAssets(const std::optional<std::string>& fileExtension) const {
    std::vector<std::string> out;
    for (const auto& [name, ext] : m_dic_first_assets) {
        // No extension given returns every name; an empty string returns only the names listed
        // without one.
        if (!fileExtension || ext == *fileExtension) out.push_back(name);
    }
    return out;
}

// The result points to a member and may point to an empty string, so callers test for both null
// and empty.
const std::string* CDefaultAssetManager::PrefixSubstitute(const std::string& name) const {
    if (StartsWith(name, KEY_AVA_N)) return &default_npc;
    if (StartsWith(name, KEY_AVA_M)) return &default_monster;
    // Must stand before the KEY_EFX test: "efx_chibang_1" also begins with "efx_" and would
    // otherwise get the general effect default.
    if (StartsWith(name, KEY_EFX_CHIBANG)) return &default_wing;
    if (StartsWith(name, KEY_EFX)) return &default_efx;
    if (StartsWith(name, KEY_WAV)) return &default_wav;
    if (StartsWith(name, KEY_SCE)) return &default_sce;
    if (StartsWith(name, KEY_UI_ATLAS)) return &default_ui_atlas;
    if (StartsWith(name, KEY_UI_TU_BG) || StartsWith(name, KEY_UI_TU_SCE)) return &default_tex;
    return nullptr;
}

// The cheap set lookups come before the disk test. For example, "tu_bg_5", listed only as
// "tu_bg_5.ab" in a sub-package and not yet on disk, gives "tu_bg_0" with the defaults as
// declared.
std::string CDefaultAssetManager::CheckAsset(const std::string& assetOrgName) const {
    if (m_firstNames.count(assetOrgName)) return assetOrgName;
    const std::string fileName = EndsWith(assetOrgName, SUFFIX_ASSETS) ? assetOrgName : assetOrgName + SUFFIX_ASSETS;
    if (!InSubPackage(fileName)) return assetOrgName;
    std::error_code ec;
    if (std::filesystem::exists(GlobalPath::PATH_ASSETBUNDLE() + fileName, ec)) return assetOrgName;
    const std::string* sub = PrefixSubstitute(assetOrgName);
    if (!sub || sub->empty()) return assetOrgName;
    return *sub;
}

// The record is taken by value, so the caller's own stays unchanged. Only partAssetName is ever
// replaced; slot and folder are kept, so the default part is looked for in the same folder.
CAvatarElementData CDefaultAssetManager::CheckAssetElement(CAvatarElementData data) const {
    const std::string fileName = "part_" + data.partFolderName + "_" + data.partAssetName + SUFFIX_ASSETS;
    if (m_firstNames.count(fileName)) return data;
    if (!InSubPackage(fileName)) return data;
    std::error_code ec;
    if (std::filesystem::exists(GlobalPath::PATH_ASSETBUNDLE() + fileName, ec)) return data;
    if (StartsWith(data.partAssetName, KEY_BODY) && !default_body.empty()) data.partAssetName = default_body;
    if (StartsWith(data.partAssetName, KEY_WEAPON) && !default_weapon.empty()) data.partAssetName = default_weapon;
    return data;
}

std::string CDefaultAssetManager::ReplaceToDefault(const std::string& assetOrgName) const {
    const std::string* sub = PrefixSubstitute(assetOrgName);
    if (!sub || sub->empty()) return assetOrgName;
    return *sub;
}

std::string CDefaultAssetManager::ReplaceToDefaultElement(const std::string& assetOrgName) const {
    const std::string* def = nullptr;
    // The key may stand anywhere in the name, since a part bundle begins with "part_". The body is
    // tested first and wins if both keys occur.
    if (assetOrgName.find(KEY_BODY) != std::string::npos)
        def = &default_body;
    else if (assetOrgName.find(KEY_WEAPON) != std::string::npos)
        def = &default_weapon;
    if (!def || def->empty()) return assetOrgName;
    // "part_" + three folder fields + "_" + the asset: anything shorter has no
    // folder to keep.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= assetOrgName.size(); ++i) {
        if (i == assetOrgName.size() || assetOrgName[i] == '_') {
            parts.push_back(assetOrgName.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 4) {
        engine::Log::Warning("ReplaceToDefaultElement: " + assetOrgName + " is no part bundle name");
        return assetOrgName;
    }
    // With default_body "body_0", "part_a_b_c_body_7" becomes "part_a_b_c_body_0". Everything
    // after the fourth field is dropped, a file extension included.
    return "part_" + parts[1] + "_" + parts[2] + "_" + parts[3] + "_" + *def;
}
