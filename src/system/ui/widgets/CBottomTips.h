#pragma once
// A tip label shown for a given time (negative: until hidden otherwise).

#include <string>

#include "engine/Behaviour.h"
#include "toolkit/text/UILabel.h"

class CBottomTips : public engine::Behaviour {
public:
    float duration = 0;
    engine::Ref<engine::Transform> m_transform;
    engine::Ref<toolkit::UILabel> m_label;
    float m_flifeTime_buf = 0;

    void ShowTips(const std::string& text, float seconds);

protected:
    void Start() override;
    void Update() override;
};
