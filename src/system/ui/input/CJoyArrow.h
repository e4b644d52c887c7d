#pragma once
// The arrow under the joystick's knob: turned to the input direction and
// shown only while a step can be made.

#include "engine/Behaviour.h"
#include "toolkit/widgets/UISprite.h"

class CJoyArrow : public engine::Behaviour {
public:
    engine::Ref<toolkit::UISprite> arrowSprite;

protected:
    void Start() override { arrowSprite = GetGameObject()->GetComponentInChildren<toolkit::UISprite>(true); }
    void Update() override;
};
