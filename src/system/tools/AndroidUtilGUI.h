#pragma once
// The device-information panel of Android, with a button that shows a toast.

#include "system/tools/DevicePanelGUI.h"

class AndroidUtilGUI : public DevicePanelGUI {
protected:
    engine::RuntimePlatform Platform() const override { return engine::RuntimePlatform::Android; }
    const char* Header() const override { return "Android提供===================="; }
    void RefreshPhone() override;
    void DrawExtras() override;
};
