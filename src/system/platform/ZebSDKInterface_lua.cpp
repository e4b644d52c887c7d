/*
 * Exports the SDK facade to Lua as a base class, and the platform classes as derived ones that
 * scripts can construct. The callable methods are bound once, on the base; a variant adds just its
 * constructor and names ZebSDKInterface as its base, so a method bound there needs no second entry
 * per platform.
 */
#include "system/platform/ZebSDKInterface_lua.h"

#include <memory>

#include "script/Class.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/platform/ZebSDKInterfaceAndroid.h"
#include "system/platform/ZebSDKInterfaceDefault.h"
#include "system/platform/ZebSDKInterfaceIOS.h"
#include "system/platform/ZebSDKInterfaceWindows.h"

void RegisterZebSDKInterface(lua_State* L) {
    using Z = ZebSDKInterface;
    // No constructor is bound for the base, so this table offers scripts the static Instance
    // property as the way to an object.
    script::Class<Z>(L, "ZebSDKInterface")
        .StaticProperty("Instance", &Z::Instance)
        .Method("GetChannelID", &Z::GetChannelID)
        .Method("Init", &Z::Init)
        .Method("Login", &Z::Login)
        .Method("Logout", &Z::Logout)
        .Method("CreateRole", &Z::CreateRole)
        .Method("UpdatePlayerInfo", &Z::UpdatePlayerInfo)
        .Method("UpdateLevel", &Z::UpdateLevel)
        .Method("Pay", &Z::Pay)
        .Method("OpenWeb", &Z::OpenWeb)
        .Method("QuitApplication", &Z::QuitApplication)
        .Method("GetSDKPlatformType", &Z::GetSDKPlatformType)
        .Method("AddMethod", &Z::AddMethod);
}

namespace {
// V must derive from ZebSDKInterface and be default-constructible, because the script constructor
// takes no arguments and returns a fresh shared_ptr on each call.
template <typename V>
void RegisterVariant(lua_State* L, const char* name) {
    script::Class<V>(L, name).template Base<ZebSDKInterface>().Constructor([] { return std::make_shared<V>(); });
}
}  // namespace

void RegisterZebSDKInterfaceAndroid(lua_State* L) {
    RegisterVariant<ZebSDKInterfaceAndroid>(L, "ZebSDKInterfaceAndroid");
}
void RegisterZebSDKInterfaceIOS(lua_State* L) { RegisterVariant<ZebSDKInterfaceIOS>(L, "ZebSDKInterfaceIOS"); }
void RegisterZebSDKInterfaceWindows(lua_State* L) {
    RegisterVariant<ZebSDKInterfaceWindows>(L, "ZebSDKInterfaceWindows");
}
void RegisterZebSDKInterfaceDefault(lua_State* L) {
    RegisterVariant<ZebSDKInterfaceDefault>(L, "ZebSDKInterfaceDefault");
}
