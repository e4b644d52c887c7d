#pragma once
// A billboard: turned to the main camera's orientation, and enlarged as it
// moves away from the camera, relative to the distance at which the first
// billboard hung under the local player sits (shared by every billboard).

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

class CLookCamera : public engine::SwitchableComponent {
public:
    engine::Ref<engine::Transform> mTfCamera;
    static float mMainDisToCamera;
    float mSelfDisToCamera = 0;
    float scaleRadio = 0.8f;
    float rangeRadio = 1.1f;

    static void DeclareFields(engine::Fields<CLookCamera>& f);

protected:
    void OnEnable() override;
    void LateFrame() override;

private:
    void FindCamera();
    void Face();
    void Scale();
};
