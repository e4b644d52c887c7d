/*
 * Answers questions about the device by asking the native bridge or the engine, and shows toasts.
 * Two results are kept in static fields, the activity handle and the phone grade, each filled on
 * first use with 0 or None meaning not yet known. Total memory takes a different path: the first
 * line of a text file is read and parsed, and a failure there is logged and becomes 0.
 */
#include "system/platform/AndroidUtil.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/DeviceFacts.h"
#include "engine/Screen.h"
#include "system/core/log/DB.h"

host::NativeHandle AndroidUtil::mCurrentActivity = 0;
AndroidUtil::PhoneGrade AndroidUtil::mPhoneGrade = AndroidUtil::PhoneGrade::None;

void AndroidUtil::ResetForTests() {
    mCurrentActivity = 0;
    mPhoneGrade = PhoneGrade::None;
}

host::NativeHandle AndroidUtil::MainActivity() {
    if (mCurrentActivity == 0) mCurrentActivity = host::NativeBridge::Get().MainActivity();
    return mCurrentActivity;
}

void AndroidUtil::ToastText(const std::string& str) {
    // Captured here, shown on the UI thread.
    host::NativeBridge* bridge = &host::NativeBridge::Get();
    // Called only to fill the cached handle before the work moves to the UI thread; the result is
    // not used.
    MainActivity();
    // The lambda owns a copy of the text, so the caller's string may be gone by the time it runs.
    bridge->RunOnUiThread([bridge, text = str] { bridge->ShowShortToast(text); });
}

int32_t AndroidUtil::GetBatteryLevel() {
    const host::BatteryExtras extras = host::NativeBridge::Get().StickyBatteryExtras();
    // Also keeps the division below away from a zero scale. A level of 0 counts as unknown, not as
    // an empty battery.
    if (extras.level < 1 || extras.scale < 1) return -1;
    // Integer division rounds down: level 45 of scale 200 gives 22.
    return extras.level * 100 / extras.scale;
}

int64_t AndroidUtil::GetAvailableMemory() {
    host::NativeBridge& bridge = host::NativeBridge::Get();
    if (!bridge.HasActivityManager()) return 0;
    return bridge.AvailableMemoryBytes();
}

int64_t AndroidUtil::GetCurProgressUsedMemory() {
    host::NativeBridge& bridge = host::NativeBridge::Get();
    if (!bridge.HasActivityManager()) return 0;
    const std::string package = bridge.PackageName();
    for (const host::NativeProcess& p : bridge.RunningAppProcesses()) {
        // Widened before multiplying, since a 32-bit product would overflow from 2 GiB on.
        if (p.processName == package) return static_cast<int64_t>(p.totalPssKiB) * 1024;
    }
    return 0;
}

int64_t AndroidUtil::ParseMemInfoLine(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) throw std::runtime_error("no ':' in \"" + line + "\"");
    std::string figure = line.substr(colon + 1);
    const size_t unit = figure.find("kB");
    if (unit != std::string::npos) figure.erase(unit, 2);
    const char* ws = " \t\r\n";
    // If only blanks are left, find_first_not_of returns npos and the whole string is erased. The
    // next line then erases from npos + 1, which is 0, and the empty figure is refused below.
    figure.erase(0, figure.find_first_not_of(ws));
    figure.erase(figure.find_last_not_of(ws) + 1);
    int64_t kib = 0;
    auto [end, ec] = std::from_chars(figure.data(), figure.data() + figure.size(), kib);
    // The number must fill the whole figure, so "12 34" or "12MB" throws instead of giving 12.
    if (figure.empty() || ec != std::errc() || end != figure.data() + figure.size())
        throw std::runtime_error("\"" + figure + "\" is not a number");
    return kib * 1024;
}

int64_t AndroidUtil::GetTotalMemory() {
    const std::string path = host::NativeBridge::Get().MemInfoPath();
    try {
        std::ifstream in(path);
        std::string first;
        if (!in || !std::getline(in, first)) throw std::runtime_error("cannot read " + path);
        return ParseMemInfoLine(first);
    } catch (const std::exception& e) {
        DB::LogError(std::string("AndroidUtil.GetTotalMemory: ") + e.what());
        return 0;
    }
}

void AndroidUtil::SetResolution(int32_t scaleWidth, int32_t scaleHeight, bool fullScene, int32_t frameRate) {
    engine::Screen::SetResolution(scaleWidth, scaleHeight, fullScene, frameRate);
}

int32_t AndroidUtil::GetVersionCode() {
    host::NativeBridge& bridge = host::NativeBridge::Get();
    return bridge.PackageVersionCode(bridge.PackageName());
}

std::string AndroidUtil::GetDeviceUID() { return engine::DeviceFacts::GetDeviceUniqueIdentifier(); }
std::string AndroidUtil::GetDeviceModel() { return engine::DeviceFacts::GetDeviceModel(); }
std::string AndroidUtil::GetDeviceName() { return engine::DeviceFacts::GetDeviceName(); }
std::string AndroidUtil::GetOperatingSystem() { return engine::DeviceFacts::GetOperatingSystem(); }

int32_t AndroidUtil::GetDeviceType() {
    // The engine's device types: 1 a handheld, 3 a desktop.
    return engine::Application::IsMobilePlatform() ? 1 : 3;
}

int32_t AndroidUtil::GetNetworkReachability() {
    return static_cast<int32_t>(engine::Application::GetInternetReachability());
}

AndroidUtil::PhoneGrade AndroidUtil::GetPhoneGrade() {
    if (mPhoneGrade != PhoneGrade::None) return mPhoneGrade;
    const int mem = engine::DeviceFacts::GetSystemMemorySize();
    const int gfx = engine::DeviceFacts::GetGraphicsMemorySize();
    DB::Log("总内存=" + std::to_string(mem) + "MB 总显存=" + std::to_string(gfx) + "MB ");
    // Top needs both sizes, while Center needs only one. 8192 MB of memory with 1024 MB of
    // graphics memory is Center, and so is 3072 with 1024; 3072 with 512 is Low. The limits
    // themselves belong to the higher grade.
    if (mem >= 6144 && gfx >= 2048) {
        mPhoneGrade = PhoneGrade::Top;
        DB::Log("高端机");
    } else if (mem >= 4096 || gfx >= 1024) {
        mPhoneGrade = PhoneGrade::Center;
        DB::Log("中端机");
    } else {
        mPhoneGrade = PhoneGrade::Low;
        DB::Log("低端机");
    }
    return mPhoneGrade;
}
