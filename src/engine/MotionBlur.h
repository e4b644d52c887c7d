#pragma once
// The full-screen motion-blur image pass of the camera on its object. No
// pixels are blurred here: each frame the camera renders while the pass is
// enabled counts as one pass, with the shader and amount it would use.

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

namespace engine {

class MotionBlur : public SwitchableComponent {
public:
    Ref<Shader> shader;
    // How much of the previous frame stays, 0 to 0.92.
    float blurAmount = 0.8f;
    bool extraBlur = false;

    // Frames the pass ran on.
    int GetPassCount() const { return m_passes; }

    static void DeclareFields(Fields<MotionBlur>& f);
    void CopyFrom(const Component& source) override;

protected:
    void OnCameraRendered() override;

private:
    int m_passes = 0;
};

}  // namespace engine
