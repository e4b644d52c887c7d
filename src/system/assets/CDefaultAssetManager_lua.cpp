/*
 * Makes the default asset manager callable from Lua. One builder chain binds its methods and
 * default name fields under the class name; most entries pass straight to the C++ members, and
 * lambdas step in where a script needs a simpler form than the C++ signature.
 */
#include "script/Class.h"
#include "system/assets/CDefaultAssetManager.h"

#include <memory>
#include <optional>
#include <string>

void RegisterCDefaultAssetManager(lua_State* L) {
    using D = CDefaultAssetManager;
    using P = std::shared_ptr<D>;
    script::Class<D>(L, "CDefaultAssetManager")
        .StaticMethod("getInstance", &D::getInstance)
        .StaticProperty(
            "m_instance", [] { return D::m_instance; }, [](P p) { D::m_instance = std::move(p); })
        .Method("ParseJson", &D::ParseJson)
        .Method("GetFirstAssets", &D::GetFirstAssets, script::Defaults(std::optional<std::string>()))
        .Method("CheckAsset", &D::CheckAsset)
        .Method("CheckAssetElement",
                [](D& d, std::string part, std::string assetName, std::string folder) {
                    // The script passes three strings and gets one back: the element record is
                    // built here, and only partAssetName of the checked result is returned.
                    CAvatarElementData e;
                    e.SetData(part, assetName, folder);
                    return d.CheckAssetElement(e).partAssetName;
                })
        .Method("ReplaceToDefault", &D::ReplaceToDefault)
        .Method("ReplaceToDefaultElement", &D::ReplaceToDefaultElement)
        .Method("LogAsset", &D::LogAsset)
        .Method("SaveHistoryAsset", &D::SaveHistoryAsset)
        .Field("default_body", &D::default_body)
        .Field("default_weapon", &D::default_weapon)
        .Field("default_npc", &D::default_npc)
        .Field("default_monster", &D::default_monster)
        .Field("default_wing", &D::default_wing)
        .Field("default_efx", &D::default_efx)
        .Field("default_wav", &D::default_wav)
        .Field("default_sce", &D::default_sce)
        .Field("default_tex", &D::default_tex)
        .Field("default_ui_atlas", &D::default_ui_atlas);
}
