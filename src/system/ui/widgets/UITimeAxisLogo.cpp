/*
 * Places a logo by a value along x and a hop along y. setToValue starts a timed linear glide,
 * boundToValue a damped approach with a hop, and Update advances whichever are running before
 * writing the local position. Glide and approach share m_currentValue; if both run, the glide
 * writes last and wins.
 */
#include "system/ui/widgets/UITimeAxisLogo.h"

#include <algorithm>
#include <cmath>

#include "engine/FloatMath.h"
#include "engine/Time.h"

namespace {
// Critically damped approach of `target` (the engine's usual smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite for a smoothTime of 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x): for x = 1 both give about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}
}  // namespace

void UITimeAxisLogo::Awake() {
    engine::Transform* p = GetTransform()->Find("point");
    if (p) {
        selectPoint = engine::Ref<engine::GameObject>(p->GetGameObject());
    } else {
        selectPoint = engine::GameObject::Create("point");
        selectPoint->GetTransform()->SetParent(GetTransform(), false);
        selectPoint->GetTransform()->SetPosition(engine::Vector3::zero());
    }
    sprite = GetComponent<toolkit::UISprite>();
    if (!sprite) sprite = GetGameObject()->AddComponent<toolkit::UISprite>();
}

void UITimeAxisLogo::setToValue(float v, float duration) {
    // A lower value restarts from 0: at 8, a call with 3 glides from 0 to 3, not back from 8.
    if (v < m_currentValue) m_currentValue = 0;
    m_sourceValue = m_currentValue;
    m_targetToValue = v;
    m_duration = duration;
    m_buf_duration = 0;
    m_isReach = false;
}

void UITimeAxisLogo::boundToValue(float v) {
    m_isBound = true;
    m_angle_buf = 0;
    m_targetBoundValue = v;
    m_isValueChange = true;
}

void UITimeAxisLogo::Update() {
    const float dt = engine::Time::GetDeltaTime();
    if (m_isValueChange) {
        m_currentValue = SmoothDamp(m_currentValue, m_targetBoundValue, m_vel, boundSmooth, dt);
        // The approach only creeps closer, so the last 0.01 is jumped to end it.
        if (std::fabs(m_currentValue - m_targetBoundValue) < 0.01f) {
            m_currentValue = m_targetBoundValue;
            m_isValueChange = false;
        }
    }
    if (m_isBound) {
        m_angle_buf += dt * boundSpeed;
        // Half a sine wave lifts the logo to boundHeight and back; stopping at PI leaves it at the
        // bottom. The hop lasts PI / boundSpeed seconds.
        if (m_angle_buf >= engine::FloatMath::PI) {
            m_angle_buf = engine::FloatMath::PI;
            m_isBound = false;
        }
        m_currentHeight = std::sin(m_angle_buf) * boundHeight;
    }
    if (!m_isReach) {
        // The glide runs on unscaled time, so slowed game time holds back the hop and the approach
        // but not this.
        m_buf_duration += engine::Time::GetUnscaledDeltaTime();
        if (m_buf_duration > m_duration) {
            m_currentValue = m_targetToValue;
            m_buf_duration = 0;
            m_isReach = true;
            m_sourceValue = m_targetToValue;
        } else {
            // From 2 to 6 over 2 seconds, 0.5 seconds in gives 3.
            m_currentValue = m_sourceValue + (m_targetToValue - m_sourceValue) * m_buf_duration / m_duration;
        }
    }
    tmpPos = {m_currentValue * static_cast<float>(weightBoard), m_sourceHeight + m_currentHeight, 0};
    GetTransform()->SetLocalPosition(tmpPos);
}
