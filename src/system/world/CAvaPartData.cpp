/*
 * Reads an avatar part out of a loaded data asset and binds the shader of its material. From
 * leaves the material's shader as it is, so a caller that wants the stored reference applied must
 * call InitShader afterwards.
 */
#include "system/world/CAvaPartData.h"

#include "system/world/AvatarShader.h"

std::shared_ptr<CAvaPartData> CAvaPartData::From(const engine::Object* object) {
    // The cast also gives null for a null object, so a failed load can be passed straight in.
    const auto* data = dynamic_cast<const engine::DataAsset*>(object);
    if (!data || data->IsDestroyed() || data->GetType() != kTypeName) return nullptr;
    auto part = std::make_shared<CAvaPartData>();
    const nlohmann::json& bones = data->GetField("content");
    if (bones.is_array()) {
        for (const auto& b : bones) {
            if (b.is_string()) part->content.push_back(b.get<std::string>());
        }
    }
    part->mesh = data->GetReference("mesh").As<engine::Mesh>();
    part->material = data->GetReference("material").As<engine::Material>();
    if (const auto& s = data->GetField("shader"); s.is_string()) part->shader = s.get<std::string>();
    if (const auto& g = data->GetField("shaderGUID"); g.is_string()) part->shaderGUID = g.get<std::string>();
    return part;
}

void CAvaPartData::InitShader() { AvatarShader::Bind(material.get(), shader, shaderGUID); }
