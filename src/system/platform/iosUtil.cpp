/*
 * Answers the iPhone's device queries by calling the AndroidUtil function of the same name, so a
 * change to one of those functions shows on both platforms.
 */
#include "system/platform/iosUtil.h"

#include "system/platform/AndroidUtil.h"

// The engine's values, read as on Android.
std::string iosUtil::GetDeviceUID() { return AndroidUtil::GetDeviceUID(); }
std::string iosUtil::GetDeviceModel() { return AndroidUtil::GetDeviceModel(); }
std::string iosUtil::GetDeviceName() { return AndroidUtil::GetDeviceName(); }
int32_t iosUtil::GetDeviceType() { return AndroidUtil::GetDeviceType(); }
std::string iosUtil::GetOperatingSystem() { return AndroidUtil::GetOperatingSystem(); }
int32_t iosUtil::GetNetworkReachability() { return AndroidUtil::GetNetworkReachability(); }
