#pragma once
// Gives the label on its object the shared emojis without the "doge" ones
// (only while that label's emojis are on when this starts).

#include "engine/SwitchableComponent.h"

class AddFilter : public engine::SwitchableComponent {
protected:
    void Start() override;
};
