/*
 * Splits an SDK message into number and information, then acts on the number. Device state goes to
 * SDKInfo and login data to SDKPlatform before the ZebSDKCallback receiver is told, so the
 * receiver finds the new values in place. With no receiver the values are stored all the same.
 */
#include "system/platform/SDKMessageHandle.h"

#include <charconv>

#include "system/core/log/DB.h"
#include "system/platform/SDKInfo.h"
#include "system/platform/SDKMessageType.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/ZebSDKCallback.h"

bool SDKMessageHandle::HandleMessage(const std::string& msg) {
    const size_t cut = msg.find(';');
    if (cut == std::string::npos) return false;
    const std::string typeText = msg.substr(0, cut);
    const std::string info = msg.substr(cut + 1);
    DB::Log("HandleMessage=" + typeText);
    int type = -1;
    auto [end, ec] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), type);
    // The whole text before the ";" must be a number: "2x", " 2" and "+2" are refused, as is one
    // too large for int, while "02" reads as 2.
    if (typeText.empty() || ec != std::errc() || end != typeText.data() + typeText.size()) return false;
    if (type < 0 || type > static_cast<int>(SDKMessageType::ON_CHANGE_USER)) return false;

    switch (static_cast<SDKMessageType>(type)) {
        case SDKMessageType::ON_NOTIFICATION:
        case SDKMessageType::ON_CLICK_RETRY:
            break;
        case SDKMessageType::ON_CHANGE_NET_STATE:
            SDKInfo::netState = info;
            break;
        case SDKMessageType::ON_LOGIN:
            SDKPlatform::analytical(info);
            if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance()) receiver->OnLoginSuc(info);
            break;
        case SDKMessageType::ON_GET_PHONE_INFO:
            // Information that SetPhoneInfo refuses causes no battery read and no callback, yet
            // the message counts as handled.
            if (SDKInfo::SetPhoneInfo(info)) {
                SDKInfo::ReadBatteryLevel();
                if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance())
                    receiver->OnBatteryChanged(SDKInfo::batteryLevel);
            }
            break;
        case SDKMessageType::ON_LOGOUT:
            if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance()) receiver->OnLogout();
            break;
        case SDKMessageType::ON_CHANGE_USER:
            // A changed user is a new login: "6;abc" runs again as "2;abc", one level deep.
            return HandleMessage("2;" + info);
    }
    return true;
}
