#pragma once
// On an orthographic camera: the size follows the camera's pixel height, so
// that one unit of the camera's own scale is unitsPerPixel screen pixels'
// worth: pixel-perfect UI at any screen height.

#include "engine/Camera.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

namespace toolkit {

class UIPixelPerfectCamera : public engine::SwitchableComponent {
public:
    float unitsPerPixel = 1;

    // The size the camera should have now.
    float CalculateSize() const;
    void Apply();
    static void DeclareFields(engine::Fields<UIPixelPerfectCamera>& f);

protected:
    void Start() override { Apply(); }
    void LateFrame() override { Apply(); }
};

}  // namespace toolkit
