#pragma once
// Component types by name: scenes, UI views and bundle templates name their
// components by type and set fields by name, through this one table.
// Registration is explicit (RegisterEngineComponents for the engine's own
// types; each subsystem registers its own from its init). Types used with
// AddComponent<T> are known by C++ type even when unnamed, so Instantiate can
// copy them.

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

struct ComponentType {
    std::string name;  // empty until registered by name
    std::type_index type;
    Component* (*create)() = nullptr;  // null for types without a default constructor
    // Sets one field from a JSON value; false for an unknown field or a bad value.
    std::function<bool(Component&, const std::string& field, const nlohmann::json& value)> setField;
    std::optional<int> executionOrder;
};

class ComponentRegistry {
public:
    template <typename T>
    using FieldSetter = std::function<bool(T& component, const std::string& field, const nlohmann::json& value)>;

    template <typename T>
    static const ComponentType& TypeOf() {
        static ComponentType* t = &Entry(typeid(T), Factory<T>());
        return *t;
    }

    template <typename T>
    static void Register(std::string name, FieldSetter<T> setter = {}) {
        ComponentType& t = const_cast<ComponentType&>(TypeOf<T>());
        std::function<bool(Component&, const std::string&, const nlohmann::json&)> wrapped;
        if (setter) {
            wrapped = [setter = std::move(setter)](Component& c, const std::string& f, const nlohmann::json& v) {
                return setter(static_cast<T&>(c), f, v);
            };
        }
        Name(t, std::move(name), std::move(wrapped));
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
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return []() -> Component* { return new T(); };
        else
            return nullptr;
    }
    static ComponentType& Entry(const std::type_info& type, Component* (*create)());
    static void Name(ComponentType& t, std::string name,
                     std::function<bool(Component&, const std::string&, const nlohmann::json&)> setter);
};

// Registers Camera, Light and the engine's other scene components.
void RegisterEngineComponents();

}  // namespace engine
