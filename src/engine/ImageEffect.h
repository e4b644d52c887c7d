#pragma once
// A full-screen image pass on a camera's object. When the camera renders,
// the engine hands each enabled pass on the object, in component order, the
// frame so far (source) and where to write (destination: the next pass's
// input, or none for the screen), as temporary render textures of the
// camera's pixel size that the engine releases after the last pass.

#include "engine/RenderTexture.h"
#include "engine/SwitchableComponent.h"

namespace engine {

class ImageEffect : public SwitchableComponent {
public:
    virtual void OnRenderImage(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination) = 0;
};

}  // namespace engine
