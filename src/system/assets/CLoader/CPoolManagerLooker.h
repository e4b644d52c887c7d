#pragma once
// A window onto the pools for an editor's inspector: a component on
// "CacheGoContainer" whose two read-only properties are CPoolManager's
// temporary and keep-alive dictionaries themselves (never copies). Nothing
// in the client creates it; a scene may name it.

#include "engine/SwitchableComponent.h"
#include "system/assets/CLoader/CPoolManager.h"

namespace CLoader {

class CPoolManagerLooker : public engine::SwitchableComponent {
public:
    // The registered looker; added to "CacheGoContainer" (found, or made by
    // the pool manager) when there is none or it was destroyed.
    static CPoolManagerLooker* GetInstance();

    const CPoolManager::ObjectPool& tempObjPool() const { return CPoolManager::GetInstance()->GetTempObjPool(); }
    const CPoolManager::ObjectPool& dontDestroyPool() const {
        return CPoolManager::GetInstance()->GetDontDestroyPool();
    }

    void Awake() override;

    static void Register();

    // Reads as none once the component is destroyed.
    static engine::Ref<CPoolManagerLooker> mInstance;
};

}  // namespace CLoader
