/*
 * Fills the Android panel's battery and memory texts when the base class refreshes, and adds a
 * button that shows a sample toast.
 */
#include "system/tools/AndroidUtilGUI.h"

#include "engine/ImmediateGui.h"
#include "system/platform/AndroidUtil.h"
#include "system/tools/GameProfiler.h"

void AndroidUtilGUI::RefreshPhone() {
    mBattery = std::to_string(AndroidUtil::GetBatteryLevel());
    mMemAva = GameProfiler::size2string(AndroidUtil::GetAvailableMemory());
    mMemUse = GameProfiler::size2string(AndroidUtil::GetCurProgressUsedMemory());
    mMemTol = GameProfiler::size2string(AndroidUtil::GetTotalMemory());
}

void AndroidUtilGUI::DrawExtras() {
    if (engine::ImmediateGui::LayoutButton("测试冒泡提示", 200, 50)) AndroidUtil::ToastText("这是一条短类型的冒泡提示");
}
