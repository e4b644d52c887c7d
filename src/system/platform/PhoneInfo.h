#pragma once
// Device information (this client always the Android variant).

#include <string>

class PhoneInfo {
public:
    static PhoneInfo* Instance();

    std::string GetDeviceID() const;
    std::string GetModel() const;
    std::string GetAvailMemory() const;
    std::string GetOS() const;

private:
    PhoneInfo() = default;
};
