#pragma once
// The platform SDK facade (this client always makes the Android variant).
// Init initialises the SDK layer; on its first call in a process, with the
// configuration line read, the success report arrives before it returns.

#include <string>

class ZebSDKInterface {
public:
    static ZebSDKInterface* Instance();

    void Init();
    // The locally stored channel id of test builds, else the market number.
    std::string GetChannelID() const;
    // The SDK layer has been initialised in this process.
    bool IsInitialised() const;

    int initCount = 0;

    // What a fresh process starts with (the facade lives for the whole process).
    static void ResetForTests();

private:
    ZebSDKInterface() = default;
};
