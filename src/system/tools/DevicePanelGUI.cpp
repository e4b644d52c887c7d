/*
 * Collects device facts as texts and draws them as a column of labels. The GUI pass drives it: it
 * checks the platform, refreshes when due and then draws the stored texts, while the derived class
 * supplies the header, the phone figures and any extra rows.
 */
#include "system/tools/DevicePanelGUI.h"

#include "engine/DeviceFacts.h"
#include "engine/ImmediateGui.h"
#include "engine/Time.h"
#include "system/platform/AndroidUtil.h"
#include "system/tools/GameProfiler.h"

using engine::ImmediateGui;

void DevicePanelGUI::Refresh() {
    RefreshPhone();
    mDeviceUID = engine::DeviceFacts::GetDeviceUniqueIdentifier();
    mDeviceModel = engine::DeviceFacts::GetDeviceModel();
    mDeviceName = engine::DeviceFacts::GetDeviceName();
    mDeviceSystem = engine::DeviceFacts::GetOperatingSystem();
    mDeviceType = GameProfiler::DeviceTypeName(AndroidUtil::GetDeviceType());
    // The shift turns mebibytes into bytes, and widening to 64 bits first keeps it from
    // overflowing: 4096 becomes 4294967296, shown as 4096M.
    mDeviceMemSize = GameProfiler::size2string(static_cast<int64_t>(engine::DeviceFacts::GetSystemMemorySize()) << 20);
    mDeviceNet = GameProfiler::ReachabilityName(static_cast<int32_t>(engine::Application::GetInternetReachability()));
}

void DevicePanelGUI::OnImmediateGui() {
    if (engine::Application::GetPlatform() != Platform()) {
        SetEnabled(false);
        return;
    }
    // A panel that first draws between two refreshes shows empty values until the next multiple of
    // 60.
    if (engine::Time::GetFrameCount() % 60 == 0) Refresh();
    auto row = [](const std::string& text) { ImmediateGui::LayoutLabel(text, -1, 25); };
    ImmediateGui::Space(100);
    ImmediateGui::LayoutLabel(Header());
    DrawExtras();
    row("电池比例：" + mBattery);
    row("可用内存：" + mMemAva);
    row("占用内存：" + mMemUse);
    row("总内存：" + mMemTol);
    ImmediateGui::Space(20);
    ImmediateGui::LayoutLabel(kEngineHeader);
    row("设备UID：" + mDeviceUID);
    row("设备型号：" + mDeviceModel);
    row("设备名称：" + mDeviceName);
    row("设备类型：" + mDeviceType);
    row("操作系统：" + mDeviceSystem);
    row("设备内存：" + mDeviceMemSize);
    row("网络状态：" + mDeviceNet);
}
