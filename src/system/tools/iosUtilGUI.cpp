/*
 * Turns the battery level and three memory figures from iosUtil into panel text with
 * GameProfiler's static formatters, which need no profiler instance.
 */
#include "system/tools/iosUtilGUI.h"

#include "system/platform/iosUtil.h"
#include "system/tools/GameProfiler.h"

void iosUtilGUI::RefreshPhone() {
    mBattery = GameProfiler::FloatText(iosUtil::GetBatteryLevel());
    mMemAva = GameProfiler::size2string(iosUtil::GetAvailableMemory());
    mMemUse = GameProfiler::size2string(iosUtil::GetCurProgressUsedMemory());
    mMemTol = GameProfiler::size2string(iosUtil::GetTotalMemory());
}
