#include "system/launcher/UILoadProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

void UILoadProgress::updateProgress(float value) {
    m_target = std::clamp(value, 0.0f, 1.0f);
    if (value >= 1) m_value = 1;
}

void UILoadProgress::UpdateProgressReal(float value) { m_value = m_target = std::clamp(value, 0.0f, 1.0f); }

void UILoadProgress::ResetProgress() { m_value = m_target = 0; }

void UILoadProgress::Update() {
    if (m_value == m_target) return;
    // Ease: a fifth of the way per thirtieth of a second, never past the target.
    const float step = std::min(1.0f, engine::Time::GetUnscaledDeltaTime() * 6.0f);
    m_value += (m_target - m_value) * step;
    if (std::abs(m_target - m_value) < 0.001f) m_value = m_target;
}
