/*
 * Edits the list of cameras stacked on a base camera, working directly on the list its pipeline
 * data holds. Without that data nothing happens.
 */
#include "system/core/util/UtilCamera.h"

#include <algorithm>

#include "engine/CameraPipelineData.h"

void UtilCamera::AddStack(engine::Camera* pOrgCamera, engine::Camera* pNewCamera) {
    const auto data = engine::CameraPipelineData::Of(pOrgCamera);
    if (!data || !pNewCamera || pNewCamera->IsDestroyed()) return;
    auto& stack = data->GetCameraStack();
    if (std::find(stack.begin(), stack.end(), engine::Ref<engine::Camera>(pNewCamera)) == stack.end())
        stack.emplace_back(pNewCamera);
}

void UtilCamera::RemoveStack(engine::Camera* pOrgCamera, engine::Camera* pNewCamera) {
    const auto data = engine::CameraPipelineData::Of(pOrgCamera);
    // Unlike in AddStack, a destroyed camera is not turned away, so its entry can still be looked
    // for.
    if (!data || !pNewCamera) return;
    auto& stack = data->GetCameraStack();
    // A camera that is not in the stack leaves it unchanged.
    stack.erase(std::remove(stack.begin(), stack.end(), engine::Ref<engine::Camera>(pNewCamera)), stack.end());
}

void UtilCamera::ClearStack(engine::Camera* pOrgCamera) {
    if (const auto data = engine::CameraPipelineData::Of(pOrgCamera)) data->GetCameraStack().clear();
}
