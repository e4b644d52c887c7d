#pragma once
// A pair of head-top bars: the head bar shows the value at once, the back
// bar jumps up with it but trails down behind it.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "system/effects/CMeshRenderSlider.h"

class CMeshRenderSliderProcess : public engine::SwitchableComponent {
public:
    float mValue = 0;
    float strength = 1;
    engine::Ref<CMeshRenderSlider> headBlood;
    engine::Ref<CMeshRenderSlider> backBlood;

    float GetValue() const { return mValue; }
    void SetValue(float v);

    void Start() override;
    void Update() override;

    static void DeclareFields(engine::Fields<CMeshRenderSliderProcess>& f);
};
