#pragma once
// Component types by name: scenes, UI views and bundle templates name their
// components by type and set fields by name, through this one table.
// Registration is explicit (RegisterEngineComponents for the engine's own
// types; each subsystem registers its own from its init). Types used with
// AddComponent<T> are known by C++ type even when unnamed, so Instantiate can
// copy them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class GameObject;
class Object;
class ReferenceMap;
template <typename T>
class Ref;
template <typename T>
class Fields;

// What a declared field holds (engine/ComponentFields.h declares them).
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Vector4,
    Rotation,
    Color,
    Rect,
    Enum,
    Mask,
    Reference,
    List,
    Custom
};

struct FieldRules {
    std::optional<double> min, max;  // numbers outside are refused
    bool ownTree = false;            // references: an object of the component's own tree
    bool layerMask = false;          // integers: a mask, also given as layer names
};

// One declared field of a component type.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    FieldKind element = FieldKind::Custom;  // List: what the elements are
    int enumCount = 0;                      // Enum: 0 .. enumCount-1
    std::shared_ptr<FieldRules> rules;
    // From a document value; false (and the field unchanged) for a bad value.
    std::function<bool(Component&, const nlohmann::json&)> load;
    // The field from another component of the same type (none for Custom).
    std::function<void(Component& to, const Component& from)> copy;
    // The field as a document value (none for Custom).
    std::function<nlohmann::json(const Component&)> save;
    // References: after Instantiate, point into the copied tree.
    std::function<void(Component&, const ReferenceMap&)> remap;
    // References: an object a test may point the field at (see SampleTarget).
    Ref<Object> (*sampleTarget)(GameObject& spare) = nullptr;
};

// Whether T declares its fields (static void DeclareFields(Fields<T>&)).
template <typename T>
concept DeclaresFields = requires(Fields<T>& f) {
    T::DeclareFields(f);
};

// The per-frame hooks in the engine's order of passes (bit i of a hook mask).
enum class FrameHook : uint32_t { Update, LateFrame, FixedStep, OnImmediateGui };

// The per-frame hooks T leaves to Component, known from T's declarations
// (a hook that T or a base between declares, even privately, counts as
// used; the engine then learns on the first call whether it is).
template <typename T>
constexpr uint32_t InheritedFrameHooks() {
    using Hook = void (Component::*)();
    uint32_t mask = 0;
    if constexpr (requires { &T::Update; })
        if constexpr (std::is_same_v<decltype(&T::Update), Hook>) mask |= 1u << uint32_t(FrameHook::Update);
    if constexpr (requires { &T::LateFrame; })
        if constexpr (std::is_same_v<decltype(&T::LateFrame), Hook>) mask |= 1u << uint32_t(FrameHook::LateFrame);
    if constexpr (requires { &T::FixedStep; })
        if constexpr (std::is_same_v<decltype(&T::FixedStep), Hook>) mask |= 1u << uint32_t(FrameHook::FixedStep);
    if constexpr (requires { &T::OnImmediateGui; })
        if constexpr (std::is_same_v<decltype(&T::OnImmediateGui), Hook>)
            mask |= 1u << uint32_t(FrameHook::OnImmediateGui);
    return mask;
}

// The lifecycle hooks whose base versions do nothing (bit i of a mask).
enum class LifeHook : uint32_t { Awake, OnEnable, Start, OnDisable, OnDestroy };

// The lifecycle hooks T leaves to Component, known the same way: the
// engine need not call those (their base versions do nothing).
template <typename T>
constexpr uint32_t InheritedLifeHooks() {
    using Hook = void (Component::*)();
    uint32_t mask = 0;
    if constexpr (requires { &T::Awake; })
        if constexpr (std::is_same_v<decltype(&T::Awake), Hook>) mask |= 1u << uint32_t(LifeHook::Awake);
    if constexpr (requires { &T::OnEnable; })
        if constexpr (std::is_same_v<decltype(&T::OnEnable), Hook>) mask |= 1u << uint32_t(LifeHook::OnEnable);
    if constexpr (requires { &T::Start; })
        if constexpr (std::is_same_v<decltype(&T::Start), Hook>) mask |= 1u << uint32_t(LifeHook::Start);
    if constexpr (requires { &T::OnDisable; })
        if constexpr (std::is_same_v<decltype(&T::OnDisable), Hook>) mask |= 1u << uint32_t(LifeHook::OnDisable);
    if constexpr (requires { &T::OnDestroy; })
        if constexpr (std::is_same_v<decltype(&T::OnDestroy), Hook>) mask |= 1u << uint32_t(LifeHook::OnDestroy);
    return mask;
}

struct ComponentType {
    std::string name;  // empty until registered by name
    std::type_index type;
    Component* (*create)() = nullptr;  // null for types without a default constructor
    // InheritedFrameHooks of the type: passes its components never join.
    uint32_t unusedHooks = 0;
    // InheritedLifeHooks of the type: hooks the engine skips.
    uint32_t quietHooks = 0;
    // Sets one field from a JSON value; false for an unknown field or a bad value.
    std::function<bool(Component&, const std::string& field, const nlohmann::json& value)> setField;
    std::optional<int> executionOrder;
    // The declared fields, base classes' first.
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view field) const;
    // Field by field: copies into `to` and, after Instantiate, remaps references.
    void CopyFields(Component& to, const Component& from) const;
    void RemapFields(Component& c, const ReferenceMap& map) const;
};

class ComponentRegistry {
public:
    template <typename T>
    static const ComponentType& TypeOf() {
        static ComponentType* t = &Entry(typeid(T), Factory<T>(), InheritedFrameHooks<T>(), InheritedLifeHooks<T>());
        return *t;
    }

    // Names a type. Its fields come from T::DeclareFields (the registering
    // file includes engine/ComponentFields.h).
    template <typename T>
    static void Register(std::string name) {
        ComponentType& t = const_cast<ComponentType&>(TypeOf<T>());
        if constexpr (DeclaresFields<T>) {
            if (t.fields.empty()) {
                Fields<T> f(t.fields);
                T::DeclareFields(f);
            }
        }
        Name(t, std::move(name));
        ConnectFields(t);
    }

    // Overrides the type's GetExecutionOrder for every instance started later.
    template <typename T>
    static void SetExecutionOrder(int order) {
        const_cast<ComponentType&>(TypeOf<T>()).executionOrder = order;
    }

    static const ComponentType* Find(std::string_view name);
    static std::vector<std::string> RegisteredNames();
    // Sets every field of a JSON object; logs each unknown field as a warning
    // (named after `context`) and returns how many were set.
    static int SetFields(Component& c, const nlohmann::json& fields, std::string_view context = {});

private:
    template <typename T>
    static Component* (*Factory())() {
        // A type made only by its owner (Transform) has no factory.
        if constexpr (requires { new T(); })
            return []() -> Component* { return new T(); };
        else
            return nullptr;
    }
    static ComponentType& Entry(const std::type_info& type, Component* (*create)(), uint32_t unusedHooks,
                                uint32_t quietHooks);
    // Routes setField through the declared fields.
    static void ConnectFields(ComponentType& t);
    static void Name(ComponentType& t, std::string name);
};

// Registers Camera, Light and the engine's other scene components.
void RegisterEngineComponents();

}  // namespace engine
