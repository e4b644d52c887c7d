/*
 * Turns a press near the joystick's base into requests for grid steps. Each Tick projects the base
 * to the screen and lets FindPress look for input, then runs HandleInput or HandleRelease by the
 * result. m_isPress tells a held joystick from a resting one, and m_vecMove holds the requested
 * cell, with the zero vector meaning none. m_sourcePos and m_touchPos are screen pixels, while
 * m_vecMove is a world position. A press ends in stopInput, at once or when the avatar's current
 * move completes.
 */
#include "system/ui/input/CJoySystem.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/ComponentFields.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "script/Value.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/CMathX.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/input/WorldInputServices.h"

using engine::Vector3;

engine::Ref<CJoySystem> CJoySystem::g_instance;

CJoySystem* CJoySystem::getInstance() { return g_instance.get(); }

// The base, the knob and its tween come from the view's template, with the
// zones in design pixels.
void CJoySystem::DeclareFields(engine::Fields<CJoySystem>& f) {
    f.Field("m_gJoy", &CJoySystem::m_gJoy)
        .Field("m_gJoyPoint", &CJoySystem::m_gJoyPoint)
        .Field("m_gJoyTween", &CJoySystem::m_gJoyTween)
        .Field("deadZoom", &CJoySystem::deadZoom)
        .Field("liveZoom", &CJoySystem::liveZoom)
        .Field("feignZoom", &CJoySystem::feignZoom)
        .Field("maxZoom", &CJoySystem::maxZoom);
}

void CJoySystem::Awake() {
    g_instance = engine::Ref<CJoySystem>(this);
    // The zones are compared with screen distances, so they scale with the width: at 1920 the
    // factor is 1.5 and deadZoom becomes 160, feignZoom 38.4 and maxZoom 768. These assignments
    // replace the values the fields held before.
    const float s = static_cast<float>(engine::Screen::GetWidth()) / DesignWidth;
    m_scaleFactor = s;
    deadZoom = 106.666664f * s;
    feignZoom = 25.6f * s;
    maxZoom = 512 * s;
}

void CJoySystem::OnDestroy() {
    // An instance that has since been replaced must not clear its successor.
    if (g_instance.get() == this) g_instance = nullptr;
}

void CJoySystem::SetIsActive(bool on) {
    m_isActive = on;
    if (!on) Reset();
}

Vector3 CJoySystem::Direction() const {
    if (!m_gJoy || !m_gJoyPoint) return Vector3::zero();
    const Vector3 d = m_gJoyPoint->GetTransform()->GetPosition() - m_gJoy->GetTransform()->GetPosition();
    return d.magnitude() > liveZoom ? d.normalized() : Vector3::zero();
}

void CJoySystem::ResetKnob() {
    if (m_gJoyPoint) m_gJoyPoint->GetTransform()->SetLocalPosition(Vector3::zero());
}

void CJoySystem::Reset() {
    if (m_gJoyTween && m_gJoyPoint) {
        // The glide starts from wherever the knob is now and takes 0.1 seconds, but m_isPress
        // falls at once.
        m_gJoyTween->from = m_gJoyPoint->GetTransform()->GetLocalPosition();
        m_gJoyTween->to = Vector3::zero();
        m_gJoyTween->duration = 0.1f;
        m_gJoyTween->ResetToBeginning();
        m_gJoyTween->PlayForward();
    }
    m_isPress = false;
}

void CJoySystem::Tick() {
    if (!m_isActive || !WorldInputServices::IsInstalled()) return;
    WorldInputServices& world = WorldInputServices::Get();
    Vector3 avatarPos;
    bool moveStopped = true;
    if (!world.GetMyselfAvatar(&avatarPos, &moveStopped)) return;
    CCamera* holder = CCamera::getInstance();
    if (!holder || !holder->uiCamera || !m_gJoy) return;
    // Projected anew each tick because CJoySystemTween moves the base. Dropping z keeps the later
    // distances purely on screen.
    m_sourcePos = holder->uiCamera->WorldToScreenPoint(m_gJoy->GetTransform()->GetPosition());
    m_sourcePos.z = 0;
    if (FindPress())
        HandleInput(avatarPos, moveStopped);
    else
        HandleRelease();
}

bool CJoySystem::FindPress() {
    m_touchPos = Vector3::zero();
    // A press must begin within deadZoom but, once held, may stray as far as maxZoom: about 107
    // and 512 pixels at width 1280. Beyond that it counts as released.
    const float radius = m_isPress ? maxZoom : deadZoom;
    const engine::RuntimePlatform platform = engine::Application::GetPlatform();
    if (platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer) {
        const int n = engine::Input::GetTouchCount();
        for (int i = 0; i < n; ++i) {
            const engine::Vector2 p = engine::Input::GetTouch(i).position;
            const Vector3 at(p.x, p.y, 0);
            // The first touch in range wins, so fingers elsewhere on the screen do not disturb the
            // joystick.
            if (Vector3::Distance(at, m_sourcePos) <= radius) {
                m_touchPos = at;
                return true;
            }
        }
        return false;
    }
    if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1)) {
        Vector3 at = engine::Input::GetMousePosition();
        at.z = 0;
        // A held button outside the radius ends the search; the keys are not tried.
        if (Vector3::Distance(at, m_sourcePos) > radius) return false;
        m_touchPos = at;
        return true;
    }
    using engine::Key;
    // Later tests win: W with S gives -30. W with D is about 42 design pixels long, past
    // feignZoom, so it can step; Q is about 1.4 and turns the knob without a step.
    float dx = 0, dy = 0;
    if (engine::Input::GetKey(Key::W)) dy = kKeyOffset;
    if (engine::Input::GetKey(Key::S)) dy = -kKeyOffset;
    if (engine::Input::GetKey(Key::A)) dx = -kKeyOffset;
    if (engine::Input::GetKey(Key::D)) dx = kKeyOffset;
    if (engine::Input::GetKey(Key::Q)) dx = dy = 1;
    if (dx == 0 && dy == 0) return false;
    // In screen pixels, so scaled like the zones: a key walks on any width.
    m_touchPos = m_sourcePos + Vector3(dx, dy, 0) * m_scaleFactor;
    return true;
}

void CJoySystem::CallMove() {
    if (CLuaManager* lua = CLuaManager::getInstance())
        lua->callFunction(m_luaFMoveStr, {script::Value::From(m_vecMove)});
}

// Screen x and y become ground x and z. m_gridDirection and m_vecMove are written even when the
// answer is false, so a caller must then clear m_vecMove, or HasTarget would report a cell nobody
// was sent to.
bool CJoySystem::Evaluate(Vector3 avatarPos) {
    m_gridDirection = CMathX::DirectionGrid(Vector3::zero(), {m_tempVecMove.x, 0, m_tempVecMove.y});
    m_vecMove = CMathX::PositionNextGrid(avatarPos, avatarPos + m_gridDirection, 1);
    return WorldInputServices::Get().IsCanMovePoint(avatarPos, m_vecMove);
}

void CJoySystem::HandleInput(Vector3 avatarPos, bool moveStopped) {
    m_tempDist = std::max(0.0f, Vector3::Distance(m_sourcePos, m_touchPos));
    if (m_tempDist <= deadZoom && !m_isPress) {
        m_isPress = true;
        // An empty m_vecMove lets the test further down pass, so a new press is evaluated at once
        // even if the avatar is still moving in the same direction.
        Clear();
        // A new press: the stop chained by the last release must not end it.
        if (mPendingStop) WorldInputServices::Get().CancelMyselfMoveComplete(mPendingStop);
        mPendingStop = 0;
    }
    if (!m_isPress || m_tempDist < liveZoom) return;
    m_tempVecMove = CMathX::Direction(m_sourcePos, m_touchPos);
    // The knob stops at the deadZoom ring however far the finger goes. Its local position is in
    // design pixels: at scale 2 a touch 300 pixels away is cut to 213.3 and moves the knob 106.7.
    m_tempDist = std::min(m_tempDist, deadZoom);
    if (m_gJoyPoint && m_scaleFactor != 0)
        m_gJoyPoint->GetTransform()->SetLocalPosition(m_tempVecMove * (m_tempDist / m_scaleFactor));
    const Vector3 grid = CMathX::DirectionGrid(Vector3::zero(), {m_tempVecMove.x, 0, m_tempVecMove.y});
    // Asks again only when no cell is requested, the avatar has stopped or the grid direction has
    // changed; otherwise the same step would be requested every frame.
    if (!(m_vecMove == Vector3::zero() || moveStopped || grid != m_gridDirection)) return;
    const bool reachable = Evaluate(avatarPos);
    if (m_tempDist < feignZoom) {
        IsCanMove = false;
    } else {
        IsCanMove = m_tempDist <= maxZoom;
        if (IsCanMove && reachable) {
            CallMove();
            return;
        }
    }
    // No step was requested, so the cell is cleared and the next tick evaluates again.
    m_vecMove = Vector3::zero();
}

void CJoySystem::HandleRelease() {
    if (!m_isPress) return;
    Reset();
    WorldInputServices& world = WorldInputServices::Get();
    Vector3 pos;
    bool stopped = true;
    // An avatar still walking finishes its cell first, so the stop is chained to the end of that
    // move. A returned 0 means nothing was chained, and the stop runs right away.
    if (world.GetMyselfAvatar(&pos, &stopped) && !stopped) {
        engine::Ref<CJoySystem> self(this);
        mPendingStop = world.ChainMyselfMoveComplete([self] {
            if (!self) return;
            self->mPendingStop = 0;
            self->stopInput();
        });
        if (mPendingStop) return;
    }
    stopInput();
}

void CJoySystem::stopInput() {
    m_vecMove = Vector3::zero();
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction(m_luaFUPressStr);
    if (onInputComplete) {
        // The callback is taken out and the member emptied before the call, so that a callback
        // installed during the call is kept. It therefore runs once per installation.
        auto done = std::move(onInputComplete);
        onInputComplete = nullptr;
        done();
    }
}

// Works from the screen positions of the last Tick and returns true only when a further step was
// requested. An unreachable cell is cleared, which leaves the next Tick free to try again.
bool CJoySystem::HasNextTarget() {
    m_tempDist = Vector3::Distance(m_sourcePos, m_touchPos);
    if (!m_isPress || m_tempDist > maxZoom || !WorldInputServices::IsInstalled()) return false;
    Vector3 avatarPos;
    bool stopped = true;
    if (!WorldInputServices::Get().GetMyselfAvatar(&avatarPos, &stopped)) return false;
    m_tempVecMove = CMathX::Direction(m_sourcePos, m_touchPos);
    if (Evaluate(avatarPos)) {
        IsCanMove = true;
        CallMove();
        return true;
    }
    m_vecMove = Vector3::zero();
    return false;
}
