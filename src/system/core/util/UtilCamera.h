#pragma once
// The render pipeline's camera stack of a base camera. Each operation first
// gets the base camera's pipeline data, which is added when missing.

#include "engine/Camera.h"

class UtilCamera {
public:
    // Appends pNewCamera unless the stack holds it already.
    static void AddStack(engine::Camera* pOrgCamera, engine::Camera* pNewCamera);
    static void RemoveStack(engine::Camera* pOrgCamera, engine::Camera* pNewCamera);
    static void ClearStack(engine::Camera* pOrgCamera);
};
