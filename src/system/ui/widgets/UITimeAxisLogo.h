/*
 * Holds a current value next to the targets, durations and flags that go with its changes. The
 * inline accessors only read or write a single field, so they take effect at once and start
 * nothing by themselves.
 */
#pragma once
// A marker moving along a time axis: timed moves to a value, eased changes
// and a hop.

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "toolkit/widgets/UISprite.h"

class UITimeAxisLogo : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> selectPoint;
    int weightBoard = 100;
    float boundHeight = 50;
    float boundSpeed = 8;
    float boundSmooth = 0.3f;
    float m_sourceHeight = 0;
    float m_currentHeight = 0;
    float m_angle_buf = 0;
    bool m_isBound = false;
    bool m_isValueChange = false;
    bool m_isReach = true;
    float m_currentValue = 0;
    float m_targetBoundValue = 0;
    float m_vel = 0;
    float m_sourceValue = 0;
    float m_targetToValue = 0;
    float m_duration = 0;
    float m_buf_duration = 0;
    engine::Ref<toolkit::UISprite> sprite;
    engine::Vector3 tmpPos;

    void setToValue(float v, float duration);
    void boundToValue(float v);
    void setSourceHeight(float h) { m_sourceHeight = h; }
    void setBoundHeight(float h) { boundHeight = h; }
    float getValue() const { return m_currentValue; }
    // Replaces the current value alone. Targets, durations and flags keep what they held, so this
    // call by itself ends no change that is under way.
    void setValue(float v) { m_currentValue = v; }
    toolkit::UISprite* getSprite() const { return sprite.get(); }

protected:
    void Awake() override;
    void Update() override;
};
