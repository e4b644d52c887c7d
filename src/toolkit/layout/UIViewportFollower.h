#pragma once
// On a camera: the camera's viewport rectangle follows
// two corner transforms as another camera (sourceCamera, else the one that
// draws the corners' layer) sees them, so a 3D view fills a framed area of
// a screen. With fullSize > 0 an orthographic camera's size is fullSize
// times the rectangle's height, so the picture keeps its scale as the
// rectangle shrinks.

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Rect.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

namespace toolkit {

class UIViewportFollower : public engine::SwitchableComponent {
public:
    engine::Ref<engine::Camera> sourceCamera;
    engine::Ref<engine::Transform> topLeft;
    engine::Ref<engine::Transform> bottomRight;
    float fullSize = 0;

    // The rectangle the corners give now (clamped to the screen); false
    // without both corners or a camera that sees them.
    bool CalculateRect(engine::Rect* out) const;
    // Applies it to the own camera; LateFrame does it each frame.
    void Apply();
    static void DeclareFields(engine::Fields<UIViewportFollower>& f);

protected:
    void LateFrame() override { Apply(); }
};

}  // namespace toolkit
