#pragma once
// The render pipeline's per-camera data, in the least form the system
// needs: a base camera's stack of overlay cameras, rendered after it.

#include <vector>

#include "engine/Camera.h"
#include "engine/SwitchableComponent.h"

namespace engine {

class CameraPipelineData : public SwitchableComponent {
public:
    // The camera's data; the pipeline adds it to the camera when missing.
    static Ref<CameraPipelineData> Of(Camera* camera);

    std::vector<Ref<Camera>>& GetCameraStack() { return m_cameraStack; }
    const std::vector<Ref<Camera>>& GetCameraStack() const { return m_cameraStack; }

    void CopyFrom(const Component& source) override;

private:
    std::vector<Ref<Camera>> m_cameraStack;
};

}  // namespace engine
