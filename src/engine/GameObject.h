#pragma once
// Scene object: name, layer, tag, own and inherited active flags, a Transform
// and an ordered list of components.
//
// A template object (CreateTemplate, Resources::Load<GameObject>, documents
// built for later) lives outside the scene: it is never found, never woken
// and never destroyed by scene loads; Instantiate copies it into the scene.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentList.h"
#include "engine/ComponentRegistry.h"

namespace engine {

class Transform;
class ComponentWalk;

class GameObject : public Object {
public:
    static Ref<GameObject> Create(std::string name = "New Game Object");
    static Ref<GameObject> CreateTemplate(std::string name = "New Game Object");
    ~GameObject() override;
    // An object and its Transform share one allocation (Create, CreateTemplate).
    static void* operator new(std::size_t) = delete;
    static void operator delete(void* p) noexcept;

    Transform* GetTransform() const { return m_transform; }
    // Components carry their object's name.
    void SetName(std::string name) override;

    int GetLayer() const { return m_layer; }
    void SetLayer(int layer);  // 0-31; others are refused with an error
    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    bool GetActiveSelf() const { return m_activeSelf; }
    bool IsActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    bool IsTemplate() const { return m_template; }
    bool IsDontDestroyOnLoad() const { return m_dontDestroyOnLoad; }

    // Wakes the new component inside the call when the object is active in
    // the hierarchy. The result reads null if Awake destroyed it.
    template <typename T>
    Ref<T> AddComponent();
    // By registered type name; null (and an error log) for an unknown name.
    Ref<Component> AddComponent(std::string_view typeName);

    template <typename T>
    Ref<T> GetComponent() const;
    template <typename T>
    std::vector<Ref<T>> GetComponents() const;
    // Self first, then children depth first; only objects active in the
    // hierarchy unless includeInactive.
    template <typename T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    Ref<T> GetComponentInParent() const;
    const ComponentList& GetAllComponents() const { return m_components; }

    // Active objects by name ("a/b" walks the hierarchy from an object named a).
    static Ref<GameObject> Find(std::string_view name);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);
    // Deferred to the end of the frame (after `delay` seconds of scaled time).
    static void Destroy(Object* obj, float delay = 0.0f);
    // An asset is refused (error log) unless allowDestroyingAssets.
    static void DestroyImmediate(Object* obj, bool allowDestroyingAssets = false);
    // The object's root survives single-mode scene loads.
    static void DontDestroyOnLoad(Object* obj);
    // Deep copy through the component registry; the copy is named
    // "<name>(Clone)" and placed under parent (local values kept).
    static Ref<GameObject> Instantiate(GameObject* original, Transform* parent = nullptr);

    template <typename T>
    static void Destroy(const Ref<T>& obj, float delay = 0.0f) {
        Destroy(static_cast<Object*>(obj.get()), delay);
    }
    template <typename T>
    static void DestroyImmediate(const Ref<T>& obj, bool allowDestroyingAssets = false) {
        DestroyImmediate(static_cast<Object*>(obj.get()), allowDestroyingAssets);
    }
    template <typename T>
    static void DontDestroyOnLoad(const Ref<T>& obj) {
        DontDestroyOnLoad(static_cast<Object*>(obj.get()));
    }
    static Ref<GameObject> Instantiate(const Ref<GameObject>& original, Transform* parent = nullptr) {
        return Instantiate(original.get(), parent);
    }

    // The parent's object, or null for a root.
    GameObject* GetParentObject() const;
    // Offers the message to every component that is not destroyed, in
    // component order; returns how many handled it.
    int SendMessage(std::string_view name, const MessageArg& arg = {});
    // The same on this object and every descendant active in the hierarchy.
    int BroadcastMessage(std::string_view name, const MessageArg& arg = {});

    // Calls fn on this object and its descendants, depth first, until fn returns false.
    bool VisitHierarchy(bool includeInactive, const std::function<bool(GameObject&)>& fn) const;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class ObjectDocument;
    friend class ComponentWalk;

    friend class Object;  // its first name lies in its block

    GameObject(const SharedName* name, bool isTemplate, Transform* transform);
    // The object with its Transform and its first name in one block, freed
    // when all three are gone.
    static GameObject* Allocate(std::string&& name, bool isTemplate);
    static void ReleaseTransformSlot(void* transform) noexcept;
    static void ReleaseNameSlot(void* name) noexcept;
    void AttachComponent(Component* c, const ComponentType* type);
    void DetachComponent(Component* c);
    void UpdateActiveInHierarchy();
    // The same with the new state worked out and the walk of the components
    // taken (the destroy path walks them again after).
    void ApplyActiveInHierarchy(bool now, ComponentWalk& comps);
    // Turns a template tree into scene objects and wakes it.
    void EnterScene();
    void ClearTemplateFlags();
    // Two-phase activation of a freshly built tree: every flag first, then
    // the hooks, so every object is findable before the first Awake.
    void SetActiveFlagsTree();
    void WakeTree();
    Ref<GameObject> CloneTree(ReferenceMap& map) const;

    Transform* m_transform = nullptr;
    ComponentList m_components;
    // Moves whenever m_components loses or gains an entry (ComponentWalk).
    uint32_t m_componentsStamp = 0;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_template = false;
    bool m_dontDestroyOnLoad = false;
    bool m_destroying = false;
};

template <typename T>
Ref<T> GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    Ref<T> c(new T());
    AttachComponent(c.get(), &ComponentRegistry::TypeOf<T>());
    return c;
}

template <typename T>
Ref<T> GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (T* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
    }
    return nullptr;
}

template <typename T>
std::vector<Ref<T>> GameObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : m_components) {
        if (T* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    }
    return out;
}

template <typename T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    Ref<T> found;
    VisitHierarchy(includeInactive, [&](GameObject& go) {
        found = go.GetComponent<T>();
        return !found;
    });
    return found;
}

template <typename T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    VisitHierarchy(includeInactive, [&](GameObject& go) {
        for (const auto& c : go.m_components) {
            if (T* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        }
        return true;
    });
    return out;
}

template <typename T>
Ref<T> Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

template <typename T>
Ref<T> GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->GetParentObject()) {
        if (Ref<T> c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace engine

// Most users of GameObject also move it about.
#include "engine/Transform.h"
