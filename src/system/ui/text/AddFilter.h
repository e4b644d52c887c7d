#pragma once
// Gives the label on its object the shared emojis without the "doge" ones
// (only while that label's emojis are on when this starts).

#include "engine/Behaviour.h"

class AddFilter : public engine::Behaviour {
protected:
    void Start() override;
};
