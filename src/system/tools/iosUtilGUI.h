/*
 * Fills in the points DevicePanelGUI leaves to a platform: which one it is, the heading and the
 * readings.
 */
#pragma once
// The device-information panel of the iPhone.

#include "system/tools/DevicePanelGUI.h"

class iosUtilGUI : public DevicePanelGUI {
protected:
    engine::RuntimePlatform Platform() const override { return engine::RuntimePlatform::IPhonePlayer; }
    const char* Header() const override { return "IOS提供===================="; }
    void RefreshPhone() override;
};
