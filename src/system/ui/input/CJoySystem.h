#pragma once
// The virtual joystick: a base with a knob that follows a press near it (a
// touch on phones; the mouse or W, S, A, D and Q elsewhere). The pressed
// direction picks one of the eight grid steps; when the neighbouring cell
// can be reached the scripts are asked to step there. The world view asks
// again at the end of each step (HasNextTarget), so a held joystick walks
// cell after cell; a release tells the scripts once the step has ended.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/tweens/PositionTween.h"

class CJoySystem : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CJoySystem>& f);
    static constexpr float DesignWidth = 1280;
    // Keyboard offset in design pixels, scaled with the screen like the zones.
    static constexpr float kKeyOffset = 30;

    static engine::Ref<CJoySystem> g_instance;
    static CJoySystem* getInstance();

    bool IsCanMove = false;
    engine::Ref<engine::GameObject> m_gJoy;
    engine::Ref<engine::GameObject> m_gJoyPoint;
    engine::Ref<toolkit::PositionTween> m_gJoyTween;
    float deadZoom = 106.666664f;
    float liveZoom = 0.005f;
    float feignZoom = 25.6f;
    float maxZoom = 512;
    float m_scaleFactor = 1;
    std::function<void()> onInputComplete;
    engine::Vector3 m_vecMove;
    engine::Vector3 m_sourcePos;
    engine::Vector3 m_touchPos;
    engine::Vector3 m_tempVecMove;
    engine::Vector3 m_gridDirection;
    float m_tempDist = 0;
    bool m_isActive = true;
    bool m_isPress = false;
    std::string m_luaFMoveStr = "lgc_joy_input.UpdateJoyMove";
    std::string m_luaFUPressStr = "lgc_joy_input.UnPress";

    bool IsPress() const { return m_isPress; }
    bool HasTarget() const { return m_vecMove != engine::Vector3::zero(); }
    engine::Vector3 VectorMove() const { return m_vecMove; }
    bool IsActive() const { return m_isActive; }
    // Writing false also puts the knob back.
    void SetIsActive(bool on);
    // The knob's offset from the base, normalised; zero below liveZoom.
    engine::Vector3 Direction() const;

    // The re-arm at the end of a grid step.
    bool HasNextTarget();
    // Glides the knob back and ends the press (the requested cell stays).
    void Reset();
    void Clear() { m_vecMove = engine::Vector3::zero(); }
    // The per-frame step and the enable step's knob reset, also run by scripts.
    void Tick();
    void ResetKnob();

protected:
    void Awake() override;
    void OnEnable() override { ResetKnob(); }
    void Update() override { Tick(); }
    void OnDestroy() override;

private:
    bool FindPress();
    void HandleInput(engine::Vector3 avatarPos, bool moveStopped);
    void HandleRelease();
    void stopInput();
    bool Evaluate(engine::Vector3 avatarPos);
    void CallMove();
    // The stop chained by the last release, until it runs or a press cancels it.
    uint64_t mPendingStop = 0;
};
