/*
 * Attaches a stack of overlay cameras to a camera's object, creating the component on first
 * request.
 */
#include "engine/CameraPipelineData.h"

#include "engine/GameObject.h"

namespace engine {

// Gives none for a null or destroyed camera, or one without an object; otherwise repeated calls
// find the same component.
Ref<CameraPipelineData> CameraPipelineData::Of(Camera* camera) {
    if (!camera || camera->IsDestroyed() || !camera->GetGameObject()) return nullptr;
    GameObject* go = camera->GetGameObject();
    if (Ref<CameraPipelineData> data = go->GetComponent<CameraPipelineData>()) return data;
    return go->AddComponent<CameraPipelineData>();
}

void CameraPipelineData::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CameraPipelineData*>(&source)) m_cameraStack = other->m_cameraStack;
}

}  // namespace engine
