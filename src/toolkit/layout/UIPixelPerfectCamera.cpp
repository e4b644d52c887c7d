/*
 * Derives an orthographic size from the camera's pixel height and writes it to the camera on the
 * same object, at Start and again in LateFrame, so a changed height is picked up.
 */
#include "toolkit/layout/UIPixelPerfectCamera.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"

namespace toolkit {

void UIPixelPerfectCamera::DeclareFields(engine::Fields<UIPixelPerfectCamera>& f) {
    f.Field("unitsPerPixel", &UIPixelPerfectCamera::unitsPerPixel);
}

// A height of 720 with scale 1 and unitsPerPixel 1 gives 360. Zero means there is no camera, and
// Apply then sets nothing.
float UIPixelPerfectCamera::CalculateSize() const {
    engine::Ref<engine::Camera> cam = GetComponent<engine::Camera>();
    if (!cam) return 0;
    // Half the view height in world units: pixels times the units one pixel covers.
    return cam->GetPixelHeight() * 0.5f * GetTransform()->GetLossyScale().y * unitsPerPixel;
}

void UIPixelPerfectCamera::Apply() {
    engine::Ref<engine::Camera> cam = GetComponent<engine::Camera>();
    if (!cam || !cam->GetOrthographic()) return;
    const float s = CalculateSize();
    if (s > 0 && s != cam->GetOrthographicSize()) cam->SetOrthographicSize(s);
}

}  // namespace toolkit
