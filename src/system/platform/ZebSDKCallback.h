#pragma once
// Receiver of the platform SDK's callbacks, on the active "Main Camera".
// Only the reports start-up and the per-frame driver use are here.

#include "engine/SwitchableComponent.h"

class ZebSDKCallback : public engine::SwitchableComponent {
public:
    // Added to the active "Main Camera" when missing; null without one.
    static ZebSDKCallback* getInstance();
    static void ClearInstance();

    // The SDK is initialised: point 25, then start-up goes on (the start-up
    // driver's CheckHotfix, through SDKStartupServices).
    void OnInitSuc();
    // The back key: "sdk_callback.OnBackPressed" without arguments.
    void OnBackPressed();

    int initSucCount = 0;
    int backPressedCount = 0;

private:
    static engine::Ref<ZebSDKCallback> m_instance;
};
