/*
 * Turns a stored text reference into a shader and puts it on a material; Bind relies on Resolve
 * returning null to mean that nothing should change.
 */
#include "system/world/AvatarShader.h"

#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"

engine::Ref<engine::Shader> AvatarShader::Resolve(const std::string& reference, const std::string& identifier) {
    const size_t bar = reference.find('|');
    if (bar == std::string::npos) return engine::Shader::Find(kFallback);
    const std::string kind = reference.substr(0, bar);
    std::string name = reference.substr(bar + 1);
    // Anything after a second bar is dropped: "asset|Hair|x" leaves the name "Hair".
    if (const size_t more = name.find('|'); more != std::string::npos) name.resize(more);
    if (kind == "morvek") return engine::Shader::Find(name);
    if (kind != "asset") return nullptr;
    const std::string key = name + "_" + identifier;
    // The pool is asked first, so the blocking load runs only on a miss. Name "Hair" with
    // identifier "ab" is looked up as "Hair_ab".
    engine::Ref<engine::Shader> s = CLoader::CPoolManager::GetInstance()->GetTempObj(key).As<engine::Shader>();
    if (!s) s = CLoaderManager::GetInstance()->LoadSync<engine::Shader>(key, false, true, false);
    return s ? s : engine::Shader::Find(kFallback);
}

void AvatarShader::Bind(engine::Material* material, const std::string& reference, const std::string& identifier) {
    if (!material) return;
    if (engine::Ref<engine::Shader> s = Resolve(reference, identifier)) material->SetShader(s);
}
