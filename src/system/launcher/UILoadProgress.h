#pragma once
// The loading bar's progress: a target the shown value eases towards frame
// by frame; a target of 1 or more fills the bar at once.

#include "engine/Behaviour.h"

class UILoadProgress : public engine::Behaviour {
public:
    void updateProgress(float value);
    // Sets the shown value at once.
    void UpdateProgressReal(float value);
    void ResetProgress();

    float GetValue() const { return m_value; }
    float GetTarget() const { return m_target; }

    void Update() override;

private:
    float m_value = 0;
    float m_target = 0;
};
