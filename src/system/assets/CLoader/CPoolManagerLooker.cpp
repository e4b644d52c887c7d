/*
 * Attaches a single inspector component to the pool manager's container object on first request
 * and keeps a static reference to it, which either the request or the component's own Awake fills.
 */
#include "system/assets/CLoader/CPoolManagerLooker.h"

#include "engine/ComponentRegistry.h"

namespace CLoader {

engine::Ref<CPoolManagerLooker> CPoolManagerLooker::mInstance;

CPoolManagerLooker* CPoolManagerLooker::GetInstance() {
    if (!mInstance) {
        engine::Transform* container = CPoolManager::GetInstance()->PoolTransform();
        // Awake of the new component registers it.
        engine::Ref<CPoolManagerLooker> added = container->GetGameObject()->AddComponent<CPoolManagerLooker>();
        mInstance = added;
    }
    return mInstance.get();
}

void CPoolManagerLooker::Awake() {
    // The first looker to wake takes the slot; a later one leaves it alone.
    if (!mInstance) mInstance = engine::Ref<CPoolManagerLooker>(this);
}

void CPoolManagerLooker::Register() { engine::ComponentRegistry::Register<CPoolManagerLooker>("CPoolManagerLooker"); }

}  // namespace CLoader
