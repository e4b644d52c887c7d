#pragma once
// Base of a scene component of which one instance is registered: the first
// that wakes. A second one destroys itself and logs ERROR_LOG. Main thread
// only.
//
//   class TimeManager : public SingletonMono<TimeManager> { ... };
//   TimeManager* tm = TimeManager::Instance();   // null when none is registered

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "system/core/log/DB.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace singleton_detail {
inline std::string TypeName(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && p ? std::string(p.get()) : std::string(t.name());
}
}  // namespace singleton_detail

template <typename T>
class SingletonMono : public engine::SwitchableComponent {
public:
    // Logged when a second instance wakes; names T.
    std::string ERROR_LOG;

    // The registered T, or null; never creates one.
    static T* Instance() { return mUniqueInstance.get(); }
    static bool Exists() { return s_exists; }

protected:
    SingletonMono()
        : ERROR_LOG("SingletonMono<" + singleton_detail::TypeName(typeid(T)) +
                    ">: an instance is already registered; this one destroys itself") {}

    void Awake() override {
        T* self = static_cast<T*>(this);
        T* current = mUniqueInstance.get();
        if (current && !current->GetGameObject()) current = nullptr;
        if (!current) {
            mUniqueInstance = self;
            s_exists = true;
            return;
        }
        if (current == self) return;
        engine::GameObject::Destroy(this);
        DB::LogError(ERROR_LOG);
    }

    void OnDestroy() override {
        if (mUniqueInstance.raw() != this) return;
        s_exists = false;
        mUniqueInstance.reset();
    }

    // The component of kind C on the same object, added when there is none.
    template <typename C>
    engine::Ref<C> AddComponent() {
        engine::GameObject* go = GetGameObject();
        if (!go) return nullptr;
        if (engine::Ref<C> c = go->GetComponent<C>()) return c;
        return go->AddComponent<C>();
    }

private:
    static inline engine::Ref<T> mUniqueInstance;
    static inline bool s_exists = false;
};
