/*
 * Drives a component through its lifecycle and links it to the engine's tasks and per-frame
 * passes. RefreshState compares the state the component should be in with the one it is in, and
 * runs Awake, OnEnable or OnDisable to close the gap. Since hooks run arbitrary code, state flags
 * are set before each call and read again after it.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/HookCall.h"
#include "engine/Log.h"

namespace engine {

void ReportHookException(const Component& c, const char* hook, const char* what) {
    std::string where = c.GetTypeName().empty() ? std::string("component") : c.GetTypeName();
    Log::Exception(std::string(what), where + "." + hook + " on '" + c.GetName() + "'");
}

Component::Component() : Object(ObjectKind::Component) {}
Component::Component(ObjectKind kind) : Object(kind) {}
Component::~Component() = default;

Transform* Component::GetTransform() const { return m_gameObject ? m_gameObject->GetTransform() : nullptr; }

const std::string& Component::GetTypeName() const {
    // The name is returned by reference, so the empty one needs storage that outlives the call.
    static const std::string kNone;
    return m_type ? m_type->name : kNone;
}

TaskHandle Component::StartTask(Task task) {
    // A component being torn down or without an object gets an empty handle, and the task never
    // starts.
    if (IsDestroyed() || m_destroying || !m_gameObject) {
        Log::Warning("StartTask on a destroyed component '" + GetName() + "' is ignored");
        return {};
    }
    return Engine::Instance().Tasks().Start(std::move(task), this);
}

void Component::StopAllTasks() {
    if (m_taskCount > 0) Engine::Instance().Tasks().StopAllFor(this);
}

// Only the switch is copied; the object link and lifecycle flags stay the copy's own, so it goes
// through its own Awake.
void Component::CopyFrom(const Component& source) { m_enabled = source.m_enabled; }

// The base per-frame hooks only record that the subclass does not use them;
// the engine then drops the component from that pass.
void Component::Update() { Engine::Instance().DropFromHook(this, Engine::kUpdate); }
void Component::LateFrame() { Engine::Instance().DropFromHook(this, Engine::kLateFrame); }
void Component::FixedStep() { Engine::Instance().DropFromHook(this, Engine::kFixedStep); }
void Component::OnImmediateGui() { Engine::Instance().DropFromHook(this, Engine::kOnImmediateGui); }

void Component::RefreshState() {
    GameObject* go = m_gameObject;
    if (!go || IsDestroyed() || m_destroying) return;
    // Only a hook can let go of this component (its object's list holds it
    // until it is destroyed), so it is held from the first hook on.
    Ref<Component> keep;
    if (go->IsActiveInHierarchy() && !m_awoken) {
        // Set before the hook, so a nested RefreshState cannot run Awake twice.
        m_awoken = true;
        if (Uses(uint32_t(LifeHook::Awake))) {
            keep = Ref<Component>(this);
            CallHook(*this, "Awake", [&] { Awake(); });
            // Awake may have destroyed or detached this component; the rest would then act on a
            // stale object.
            if (IsDestroyed() || m_destroying || m_gameObject != go) return;
        }
    }
    // Worked out after Awake, which may itself have switched the component or its object off.
    bool want = m_awoken && go->IsActiveInHierarchy() && m_enabled;
    if (want == m_live) return;
    // Set before the hooks, so a nested call that wants the same state returns above instead of
    // repeating them.
    SetLive(want);
    if (want) {
        if (Uses(uint32_t(LifeHook::OnEnable))) {
            if (!keep.raw()) keep = Ref<Component>(this);
            CallHook(*this, "OnEnable", [&] { OnEnable(); });
        }
        // OnEnable may have turned the component off again, hence the fresh look at m_live. The
        // queued and started flags keep Start from being queued again on a later enable.
        if (m_live && m_frameHooks && !m_started && !m_startQueued && !IsDestroyed())
            Engine::Instance().QueueStart(this);
    } else if (Uses(uint32_t(LifeHook::OnDisable))) {
        if (!keep.raw()) keep = Ref<Component>(this);
        CallHook(*this, "OnDisable", [&] { OnDisable(); });
    }
}

}  // namespace engine
