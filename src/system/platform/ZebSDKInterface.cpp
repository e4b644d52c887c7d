#include "system/platform/ZebSDKInterface.h"

#include "system/core/log/DB.h"
#include "system/core/settings/DeviceServices.h"
#include "system/platform/SDKPlatform.h"

ZebSDKInterface* ZebSDKInterface::Instance() {
    static ZebSDKInterface facade;
    return &facade;
}

void ZebSDKInterface::ResetForTests() { Instance()->initCount = 0; }

void ZebSDKInterface::Init() {
    ++initCount;
    DB::Log("ZebSDKInterface.Init");
    SDKPlatform::Init();
}

std::string ZebSDKInterface::GetChannelID() const { return DeviceServices::SettingsChannelID(); }

bool ZebSDKInterface::IsInitialised() const { return SDKPlatform::isInit; }
