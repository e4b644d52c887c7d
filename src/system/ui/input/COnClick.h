#pragma once
// Walking by holding a finger on the map: while a single touch is held, the
// direction from the screen's centre to the finger picks one of the eight
// grid steps and the scripts are asked ("ava_move.ClickMap") to step the
// local player's avatar to the neighbouring cell when it can be reached.
// The world view asks again at the end of each step (HasNextTarget). While
// the press lasts the UI camera delivers nothing and the joystick is off.
// An avatar picked by touch is queued to the scripts as "AVATAR_SELECT".

#include <cstdint>
#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/RaycastHit.h"
#include "script/Value.h"

class COnClick : public engine::SwitchableComponent {
public:
    static constexpr float kRayLength = 200;
    static engine::Ref<COnClick> g_Instance;
    // Never creates one.
    static COnClick* getInstance() { return g_Instance.get(); }
    // The argument of "ava_move.ClickMap": "point" and "pointClick".
    static script::Value::DictT m_data;

    bool m_isAcitve = false;
    bool m_isPressMove = false;
    bool m_isClickUI = false;
    uint32_t m_clickAvatarUid = 0;
    int32_t m_mapMask = 0;
    engine::RaycastHit m_rayHit;
    engine::Vector3 m_sourcePos;
    engine::Vector3 m_vecMove;
    engine::Vector3 m_vecDirection;
    float m_pressTime = 0;

    void SetActive(bool on) { m_isAcitve = on; }
    bool IsPress() const { return m_isPressMove; }
    bool HasTarget() const { return m_vecMove != engine::Vector3::zero(); }
    bool IsClickUI() const { return m_isClickUI; }
    void SetClickUI(bool on) { m_isClickUI = on; }
    void SetClickAvatar(uint32_t uid) { m_clickAvatarUid = uid; }

    // The per-frame step (also run by the scripts).
    void Tick();
    bool HasNextTarget();

protected:
    void Awake() override;
    void Update() override { Tick(); }
    // A press held when the component stops (a scene load, a restart, a
    // finger never seen lifting) ends as a lifted finger would.
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PressBegin();
    void PressEnd();
    void StepRequest(engine::Vector3 screen);
    engine::Vector3 GridOf(engine::Vector3 screen) const;
    static void SetData(const char* key, engine::Vector3 v);
};
