#pragma once
// What the binder knows of one exported C++ class: its script name, its
// registered bases (with the pointer casts between them) and, for engine
// objects, how to reach it from an engine::Object. One ClassInfo per C++ type
// for the whole process; the metatable is per Lua state (in the registry,
// keyed by the ClassInfo's address).

#include "engine/Object.h"
#include "script/PropertyIndex.h"

#include <string>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <vector>

namespace script {

struct ClassInfo {
    struct BaseLink {
        const ClassInfo* base;
        void* (*up)(void*);  // derived pointer -> base pointer
    };

    std::string name;  // dotted script name, set at registration
    std::type_index type;
    std::vector<BaseLink> bases;
    // Engine classes only: dynamic_cast from the Object base, null when not a T.
    void* (*fromObject)(engine::Object*) = nullptr;
    // The instance property accessors of every state the class is
    // registered with (see PropertyIndex).
    PropertyIndex properties;

    explicit ClassInfo(const std::type_info& t) : name(t.name()), type(t) {}

    bool DerivesFrom(const ClassInfo* target) const;
    // Pointer `p` (typed as this class) cast to `target`; null when unrelated.
    void* Cast(void* p, const ClassInfo* target) const;
    void AddBase(const ClassInfo* base, void* (*up)(void*));
};

// The ClassInfo of an engine class whose dynamic type is exactly `type`, when
// one was ever created; used to push an object as its most derived class.
const ClassInfo* FindEngineClass(const std::type_info& type);
void NoteEngineClass(const ClassInfo* info);

template <typename T>
const ClassInfo& ClassOf();

namespace detail {
template <typename T>
ClassInfo MakeClassInfo() {
    ClassInfo info(typeid(T));
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        info.fromObject = [](engine::Object* o) -> void* { return dynamic_cast<T*>(o); };
    }
    return info;
}
template <typename T>
ClassInfo& MutableClassOf() {
    // Never destroyed: a state still open while static objects are destroyed
    // may reach the class (and its property index) after that.
    static ClassInfo& info = *new ClassInfo(MakeClassInfo<T>());
    static const bool noted = [] {
        if (info.fromObject) NoteEngineClass(&info);
        return true;
    }();
    (void)noted;
    return info;
}
}  // namespace detail

template <typename T>
const ClassInfo& ClassOf() {
    return detail::MutableClassOf<std::remove_cv_t<T>>();
}

}  // namespace script
