/*
 * Walks the avatar by a press on the world, towards the pressed side of the screen. Tick first
 * deals with a UI click or a picked avatar, either of which uses up the frame, then starts,
 * repeats or ends the press. StepRequest and HasNextTarget both turn the press into a neighbouring
 * grid cell and send it to the scripts through the shared m_data. m_vecMove holds the requested
 * cell, zero for none. PressBegin switches the joystick off and PressEnd switches it on again, so
 * the two calls must stay paired.
 */
#include "system/ui/input/COnClick.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/CMathX.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/WorldInputServices.h"
#include "toolkit/input/UICamera.h"

using engine::Vector3;

engine::Ref<COnClick> COnClick::g_Instance;
script::Value::DictT COnClick::m_data;

void COnClick::Awake() {
    if (!g_Instance) g_Instance = engine::Ref<COnClick>(this);
    // m_data is static and would otherwise keep entries from an earlier instance.
    m_data.clear();
    m_mapMask = engine::LayerNames::GetMask({"Map"});
    m_clickAvatarUid = 0;
}

void COnClick::OnDisable() {
    // Without this, disabling during a press would leave the joystick inactive and mNotifyToggle
    // false.
    if (m_isPressMove) PressEnd();
}

void COnClick::OnDestroy() {
    if (g_Instance.get() == this) g_Instance = nullptr;
}

void COnClick::SetData(const char* key, Vector3 v) {
    // Overwrites in place, since appending again would give the list the same key twice.
    for (auto& [k, value] : m_data) {
        if (k == key) {
            value = script::Value::From(v);
            return;
        }
    }
    m_data.emplace_back(key, script::Value::From(v));
}

void COnClick::Tick() {
    if (m_isClickUI || !m_isAcitve) {
        m_clickAvatarUid = 0;
        m_isClickUI = false;
        return;
    }
    if (m_clickAvatarUid != 0) {
        if (CLuaManager* lua = CLuaManager::getInstance())
            lua->callLuaFunc("AVATAR_SELECT", script::Value(static_cast<int64_t>(m_clickAvatarUid)));
        m_clickAvatarUid = 0;
        return;
    }
    if (!WorldInputServices::IsInstalled()) return;
    WorldInputServices& world = WorldInputServices::Get();
    if (world.DeviceInputDown(0)) PressBegin();
    if (world.DeviceInputUp(0)) PressEnd();
    if (m_isPressMove) {
        // The first frame asks at once, then nothing until 0.2 seconds have passed, then every
        // third frame. A shorter tap thus makes a single request.
        if (m_pressTime == 0 || (m_pressTime > 0.2f && engine::Time::GetFrameCount() % 3 == 0))
            StepRequest(world.DeviceInputPosition());
        m_pressTime += engine::Time::GetDeltaTime();
    }
}

void COnClick::PressBegin() {
    // Directions are measured from the screen's centre, (640, 360) at 1280 by 720, not from the
    // avatar's place on it.
    m_sourcePos = {static_cast<float>(engine::Screen::GetWidth()) * 0.5f,
                   static_cast<float>(engine::Screen::GetHeight()) * 0.5f, 0};
    m_vecMove = Vector3::zero();
    m_pressTime = 0;
    m_isPressMove = true;
    toolkit::UICamera::mNotifyToggle = false;
    if (CJoySystem* joy = CJoySystem::getInstance()) {
        joy->m_isActive = false;
        joy->Reset();
    }
}

void COnClick::PressEnd() {
    m_vecMove = Vector3::zero();
    m_isPressMove = false;
    toolkit::UICamera::mNotifyToggle = true;
    if (CJoySystem* joy = CJoySystem::getInstance()) joy->m_isActive = true;
}

// Screen up becomes ground z, so a press straight above the centre points along positive z.
Vector3 COnClick::GridOf(Vector3 screen) const {
    const Vector3 d = CMathX::Direction(m_sourcePos, screen);
    return CMathX::DirectionGrid(Vector3::zero(), {d.x, 0, d.y});
}

void COnClick::StepRequest(Vector3 screen) {
    WorldInputServices& world = WorldInputServices::Get();
    Vector3 me;
    bool stopped = true;
    if (!world.GetMyselfAvatar(&me, &stopped)) return;
    const Vector3 g = GridOf(screen);
    // Skips the request while the avatar is still walking to a cell in the same direction.
    if (!(m_vecMove == Vector3::zero() || stopped || g != m_vecDirection)) return;
    m_vecDirection = g;
    m_vecMove = CMathX::PositionNextGrid(me, me + g, 1);
    if (!world.IsCanMovePoint(me, m_vecMove)) {
        m_vecMove = Vector3::zero();
        return;
    }
    m_rayHit = {};
    bool hit = false;
    if (CCamera* holder = CCamera::getInstance()) {
        if (engine::Ref<engine::Camera> cam = holder->GetComponent<engine::Camera>())
            hit = world.Raycast(cam->ScreenPointToRay(screen), kRayLength, m_mapMask, &m_rayHit);
    }
    // The cell to walk to is "point"; "pointClick" is the spot the ray hit on the map, or zero
    // when it hit nothing.
    SetData("pointClick", hit ? m_rayHit.point : Vector3::zero());
    SetData("point", m_vecMove);
    if (CLuaManager* lua = CLuaManager::getInstance())
        lua->callFunction("ava_move.ClickMap", {script::Value::Dict(m_data)});
}

bool COnClick::HasNextTarget() {
    if (!m_isPressMove || !WorldInputServices::IsInstalled()) return false;
    WorldInputServices& world = WorldInputServices::Get();
    Vector3 me;
    bool stopped = true;
    if (!world.GetMyselfAvatar(&me, &stopped)) return false;
    // Reads the pointer afresh, so a held press can turn at each cell. "pointClick" keeps the
    // value of the last StepRequest, as only "point" is rewritten here.
    const Vector3 g = GridOf(world.DeviceInputPosition());
    m_vecMove = CMathX::PositionNextGrid(me, me + g, 1);
    if (!world.IsCanMovePoint(me, m_vecMove)) {
        m_vecMove = Vector3::zero();
        return false;
    }
    SetData("point", m_vecMove);
    if (CLuaManager* lua = CLuaManager::getInstance())
        lua->callFunction("ava_move.ClickMap", {script::Value::Dict(m_data)});
    return true;
}
