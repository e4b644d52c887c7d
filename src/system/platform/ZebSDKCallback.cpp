#include "system/platform/ZebSDKCallback.h"

#include "engine/GameObject.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/SDKStartupServices.h"

engine::Ref<ZebSDKCallback> ZebSDKCallback::m_instance;

ZebSDKCallback* ZebSDKCallback::getInstance() {
    if (m_instance && m_instance->GetGameObject()) return m_instance.get();
    engine::Ref<engine::GameObject> host = engine::GameObject::Find("Main Camera");
    if (!host) return nullptr;
    m_instance = host->GetComponent<ZebSDKCallback>();
    if (!m_instance) m_instance = host->AddComponent<ZebSDKCallback>();
    return m_instance.get();
}

void ZebSDKCallback::ClearInstance() { m_instance.reset(); }

void ZebSDKCallback::OnInitSuc() {
    ++initSucCount;
    DB::Log("ZebSDKCallback.OnInitSuc");
    CSendPoint::SendPointData(CSendPoint::INIT_SDK_SUCC);
    if (SDKStartupServices* startup = SDKStartupServices::Find()) startup->ContinueStartup();
}

void ZebSDKCallback::OnBackPressed() {
    ++backPressedCount;
    DB::Log("ZebSDKCallback.OnBackPressed() -------- ");
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction("sdk_callback.OnBackPressed");
}
