#pragma once
// Keeps its object at the end of the parent label's text: on the right edge
// of a left-aligned label, half way for a centred one.

#include "engine/Behaviour.h"
#include "engine/Vector3.h"
#include "toolkit/text/UILabel.h"

class CAlignToLabel : public engine::Behaviour {
public:
    engine::Ref<toolkit::UILabel> labelComp;
    float labelLength = 0;
    engine::Vector3 offset;

protected:
    void Start() override;
    void Update() override;
};
