#pragma once
// What the two device-information panels share: eleven texts refreshed every
// 60th frame and drawn top to bottom in the GUI pass, the phone services'
// figures first and then the engine's. A panel on another platform than its
// own switches itself off at its first GUI pass.

#include <string>

#include "engine/Application.h"
#include "engine/SwitchableComponent.h"

class DevicePanelGUI : public engine::SwitchableComponent {
public:
    std::string mDeviceUID;
    std::string mDeviceModel;
    std::string mDeviceName;
    std::string mDeviceType;
    std::string mDeviceSystem;
    std::string mDeviceMemSize;
    std::string mDeviceNet;
    std::string mBattery;
    std::string mMemAva;
    std::string mMemUse;
    std::string mMemTol;

    // Reads the texts now (the panel does so on every 60th frame).
    void Refresh();

    static constexpr const char* kEngineHeader = "Engine提供====================";

protected:
    void OnImmediateGui() override;
    // The platform the panel serves and its first header.
    virtual engine::RuntimePlatform Platform() const = 0;
    virtual const char* Header() const = 0;
    // The phone services' four texts: battery, available, used and total memory.
    virtual void RefreshPhone() = 0;
    // Extra rows under the header (the Android panel's toast button).
    virtual void DrawExtras() {}
};
