#pragma once
// Base of everything attached to a GameObject. The engine calls the hooks;
// a subclass overrides the ones it needs (public or private, either works).
// The per-frame hooks of the base class are no-ops that also tell the engine
// the subclass does not use them, so unused hooks cost nothing per frame:
// never call Component::Update() and friends from an override.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Message.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
struct ComponentType;

// Original -> copy of every object and component of a tree Instantiate copied.
class ReferenceMap {
public:
    // The copy of an object of the copied tree; any other object as it is.
    Object* Map(Object* o) const {
        auto it = copies.find(o);
        return it == copies.end() ? o : it->second;
    }
    template <typename T>
    void Remap(Ref<T>& r) const {
        Object* m = Map(r.raw());
        if (m != r.raw()) r = Ref<T>(dynamic_cast<T*>(m));
    }
    std::unordered_map<const Object*, Object*> copies;
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    // Null once the component is destroyed.
    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;
    // Awake has run, the object is active in the hierarchy and the component enabled.
    bool IsActiveAndEnabled() const { return m_live; }
    bool HasStarted() const { return m_started; }
    // Name of the registered type, or empty.
    const std::string& GetTypeName() const;
    const ComponentType* GetComponentType() const { return m_type; }

    template <typename T>
    Ref<T> GetComponent() const;  // defined in GameObject.h

    TaskHandle StartTask(Task task);
    void StopAllTasks();

    // Lower runs first in every per-frame pass (the registry may override it).
    virtual int GetExecutionOrder() const { return 0; }
    // Instantiate copies a component by creating one of the same type and
    // calling CopyFrom(original); copy your fields here.
    virtual void CopyFrom(const Component& source);
    // Then, once the whole tree is copied: references into the original
    // tree (an object or component of the same template) become references
    // to their copies.
    virtual void RemapReferences(const ReferenceMap& map) { (void)map; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateFrame();
    virtual void FixedStep();
    virtual void OnImmediateGui();
    virtual void OnCameraRendered() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    virtual void OnSceneLoaded(int level) { (void)level; }
    // A message sent by name to the component's object (GameObject::SendMessage);
    // true when this component handles that name.
    virtual bool ReceiveMessage(std::string_view name, const MessageArg& arg) {
        (void)name;
        (void)arg;
        return false;
    }

protected:
    // The Transform says it is one.
    explicit Component(ObjectKind kind);
    // Re-evaluates Awake / OnEnable / OnDisable after a state change.
    void RefreshState();

private:
    friend class GameObject;
    friend class Engine;
    friend class TaskScheduler;
    friend class Transform;

    // Keeps m_live in step; the passes read it from here.
    void SetLive(bool live) { m_live = live; }
    // Whether the type has its own version of the lifecycle hook.
    bool Uses(uint32_t lifeHook) const { return !(m_quietHooks & (1u << lifeHook)); }

    // The flags first: they fill what the Object base leaves of the first
    // 32 bytes, and the whole base stays within 56 (tests pin this), so a
    // component with 8 bytes of its own fits in 64.
    uint8_t m_unusedHooks = 0;  // FrameHook bits: passes it does not use
    bool m_awoken : 1 = false;
    bool m_live : 1 = false;
    bool m_started : 1 = false;
    bool m_startQueued : 1 = false;
    bool m_destroying : 1 = false;
    bool m_frameHooks : 1 = true;    // false: never started or updated (Transform)
    bool m_inHookLists : 1 = false;  // listed in the passes of the hooks it uses

protected:
    // Components without an enabled switch (Transform) are always enabled;
    // SwitchableComponent exposes it.
    bool m_enabled : 1 = true;

private:
    uint8_t m_quietHooks = 0;  // LifeHook bits: base versions the engine skips
    int m_taskCount = 0;
    GameObject* m_gameObject = nullptr;
    const ComponentType* m_type = nullptr;
};

}  // namespace engine

#include "engine/GameObject.h"
