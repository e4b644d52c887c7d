#include "system/launcher/LauncherComponents.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "system/launcher/screens/CLoginTextureSetting.h"
#include "system/launcher/screens/UILoadProgress.h"

void RegisterLauncherComponents() {
    using engine::ComponentRegistry;
    using json = nlohmann::json;
    ComponentRegistry::Register<UILoadProgress>("UILoadProgress",
                                                [](UILoadProgress& p, const std::string& field, const json& v) {
                                                    if (field == "IsActive" && v.is_boolean())
                                                        p.IsActive = v.get<bool>();
                                                    else if (field == "m_interval" && v.is_number())
                                                        p.m_interval = v.get<float>();
                                                    else
                                                        return false;
                                                    return true;
                                                });
    ComponentRegistry::Register<CLoginTextureSetting>(
        "CLoginTextureSetting", [](CLoginTextureSetting& s, const std::string& field, const json& v) {
            if (field != "loadingTex" || !v.is_string()) return false;
            s.loadingTexPath = v.get<std::string>();
            return true;
        });
}
