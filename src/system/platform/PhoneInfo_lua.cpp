/*
 * Exports PhoneInfo and its four variants to the scripts. The operations are bound once, on the
 * base class, and the variants name it as their base and add only a constructor. As the bound
 * operations are virtual, a call through the base reaches the override of the actual object.
 */
#include "system/platform/PhoneInfo_lua.h"

#include <memory>

#include "script/Class.h"
#include "system/platform/PhoneInfo.h"
#include "system/platform/PhoneInfoAndroid.h"
#include "system/platform/PhoneInfoDefault.h"
#include "system/platform/PhoneInfoIOS.h"
#include "system/platform/PhoneInfoWindows.h"

void RegisterPhoneInfo(lua_State* L) {
    using P = PhoneInfo;
    // PhoneInfo is abstract, so it gets no constructor here; scripts reach the shared object
    // through Instance.
    script::Class<P>(L, "PhoneInfo")
        .StaticProperty("Instance", &P::Instance)
        .StaticMethod("GenDeviceID", &P::GenDeviceID)
        .Method("GetDeviceID", &P::GetDeviceID)
        .Method("GetModel", &P::GetModel)
        .Method("GetNetworkCode", &P::GetNetworkCode)
        .Method("GetNetworkType", &P::GetNetworkType)
        .Method("GetWifiLevel", &P::GetWifiLevel)
        .Method("GetResolution", &P::GetResolution)
        .Method("GetOS", &P::GetOS)
        .Method("GetTotalMemory", &P::GetTotalMemory)
        .Method("GetAvailMemory", &P::GetAvailMemory)
        .Method("GetProvidersName", &P::GetProvidersName)
        .Method("GetAddressIP", &P::GetAddressIP)
        .Method("GetUuid", &P::GetUuid);
}

namespace {
// Each construction makes a new object held by a shared_ptr, separate from the one Instance
// returns. The word "template" before Base is required because the type of the expression depends
// on V.
template <typename V>
void RegisterVariant(lua_State* L, const char* name) {
    script::Class<V>(L, name).template Base<PhoneInfo>().Constructor([] { return std::make_shared<V>(); });
}
}  // namespace

void RegisterPhoneInfoAndroid(lua_State* L) { RegisterVariant<PhoneInfoAndroid>(L, "PhoneInfoAndroid"); }
void RegisterPhoneInfoIOS(lua_State* L) { RegisterVariant<PhoneInfoIOS>(L, "PhoneInfoIOS"); }
void RegisterPhoneInfoDefault(lua_State* L) { RegisterVariant<PhoneInfoDefault>(L, "PhoneInfoDefault"); }
void RegisterPhoneInfoWindows(lua_State* L) { RegisterVariant<PhoneInfoWindows>(L, "PhoneInfoWindows"); }
