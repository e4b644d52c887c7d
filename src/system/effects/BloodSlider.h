#pragma once
// A UI bar pair from two sprites: setting the value gives both a target
// width (length x value); each frame both ease toward it at a rate tied to
// the back sprite's width when the value was set, snapping when 4 pixels
// or less away.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/widgets/UISprite.h"

class BloodSlider : public engine::SwitchableComponent {
public:
    int mWidth = 0;
    float mValue = 0;
    float tempWidth = 0;
    int length = 58;
    float strength = 1;
    engine::Ref<toolkit::UISprite> headBlood;
    engine::Ref<toolkit::UISprite> backBlood;

    float GetValue() const { return mValue; }
    void SetValue(float v);

    void Start() override;
    void Update() override;

    static void DeclareFields(engine::Fields<BloodSlider>& f);

private:
    void SnapOnSet(toolkit::UISprite* s, float v) const;
    void Ease(toolkit::UISprite* s, float factor) const;
};
