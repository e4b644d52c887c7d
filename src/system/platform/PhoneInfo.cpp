/*
 * Holds what the device variants share: the one process-wide object, the generated device id, and
 * the helpers that turn engine and host facts into text. A variant's operation typically obtains
 * its value and passes it through Trace, which logs it and hands the same value back, so logging
 * fits into a single return expression.
 */
#include "system/platform/PhoneInfo.h"

#include <random>

#include "engine/Application.h"
#include "engine/ConsoleLevels.h"
#include "engine/Screen.h"
#include "host/LocalHost.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/util/Util.h"
#include "system/platform/PhoneInfoAndroid.h"

// The object is built on the first call and lives until the program ends; callers must not delete
// the pointer.
PhoneInfo* PhoneInfo::Instance() {
    static PhoneInfoAndroid info;
    return &info;
}

// A kept id is returned in the editor as well; only the saving of a new one is skipped there. An
// empty kept value counts as none and is replaced.
std::string PhoneInfo::GenDeviceID() {
    std::optional<std::string> kept = GameData::getInstance()->GetLocalValue(key_local_device_id);
    if (kept && !kept->empty()) return *kept;
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> n(0, 999);
    const std::string id = Util::GetMD5HashCode(std::to_string(Util::getMs()) + std::to_string(n(random)));
    // The editor makes a new id each time and keeps none.
    if (!engine::Application::IsEditor()) GameData::getInstance()->Save(key_local_device_id, id);
    return id;
}

std::string PhoneInfo::Trace(const char* variant, const char* operation, const std::string& value) {
    // A trace of what the device reported, at warning level in the log; not
    // a problem, so the console keeps it with the client's own detail.
    engine::ConsoleLevels::Detail detail;
    DB::LogWarning(std::string(variant) + "." + operation + "() -------- " + value);
    return value;
}

// std::to_string yields a std::string, so this calls the text overload and not itself.
int32_t PhoneInfo::Trace(const char* variant, const char* operation, int32_t value) {
    Trace(variant, operation, std::to_string(value));
    return value;
}

std::string PhoneInfo::NetworkTypeWord() {
    switch (engine::Application::GetInternetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "WIFI";
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "4G";
        case engine::NetworkReachability::NotReachable:
            break;
    }
    return "";
}

std::string PhoneInfo::ScreenText() {
    return std::to_string(engine::Screen::GetWidth()) + "*" + std::to_string(engine::Screen::GetHeight());
}

// Empty when the host name resolves to no IPv4 address.
std::string PhoneInfo::LastOwnIPv4() {
    const std::vector<std::string> addresses = host::LocalHost::ResolveIPv4(host::LocalHost::HostName());
    return addresses.empty() ? std::string() : addresses.back();
}
