#pragma once
// The second PC channel when its native engine library is present: the
// library gives the launch parameters and shows the pay window; login, role
// statistics and the chat check go over HTTP. Buffers the library fills
// carry guard bytes and are checked against their declared size. The pay key
// is a setting: scripts read it and cannot change it.

#include <cstdint>
#include <string>

#include "host/WindowSystem.h"
#include "system/platform/PCChannalBase.h"
#include "system/platform/PCChannelSettings.h"

class GameRuxEngineChannelAPI : public PCChannalBase {
public:
    static constexpr const char* kObjectName = "GameRuxEngineChannelAPI";
    static constexpr const char* kLibraryFile = "libRuxGameEngine.so";
    static constexpr const char* kBadWordBack = "sdk_action.GRuxReplaceBadWordBack";
    static constexpr const char* kPaySegment = "/apip/payVb304S00";
    // Launch parameters larger than this are refused.
    static constexpr int32_t kMaxParamBytes = 64 * 1024;

    static GameRuxEngineChannelAPI* GetInstance();

    GameRuxEngineChannelAPI();

    void StartUp() {}
    bool IsClientLogin();
    void Login();
    void Pay(const std::string& param);
    void CreateRole(const std::string& info);
    void UpdatePlayerInfo(const std::string& info);
    void ReportingData(const std::string& type, const std::string& info);
    void QuitApplication();
    int32_t ReplaceBadWord(const std::string& msg, int32_t scene, const std::string& server_id,
                           const std::string& roleid, const std::string& name, const std::string& type,
                           const std::string& to_roleid);
    static host::WindowHandle GetProcessWnd();

    const std::string& GetPayKey() const { return pay_key; }

    static engine::Ref<GameRuxEngineChannelAPI> instance;
    static void* m_pNativeObject;
    static bool m_bInit;
    static std::string gkey, gid, dept;
    static host::WindowHandle ptrWnd;

    std::string uid, skey, roleid, exts;
    std::string platform = "wan";
    std::string sid = "0", oldsid = "0";
    int32_t idBadWord = 100;
    PCChannelSettings settings;

    // Unloads the library and forgets the static state (tests).
    static void ResetForTests();

private:
    std::string pay_key;
    void ReadLaunchParameters();
};
