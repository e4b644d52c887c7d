#pragma once
// The client's configuration in one place: data folders and extensions, the
// run-time flags shared with the scripts, the build settings read from the
// local settings, and every server address the client builds.
//
// The three hosts are settings ("server_host", "content_host", "test_host",
// each host[:port]); release builds (package type 4 to 7 without the
// external-test flag) use the server and content hosts, all others the test
// host for both. Every value put into an address is percent-encoded.

#include <cstdint>
#include <string>

class GlobalPath {
public:
    enum PACKAGE_TYPE { INT_N = 1, INT_A = 2, INT_I = 3, AND = 4, IOS_L = 5, IOS_P = 6, WIN = 7 };
    enum PLATFORM { PLAT_WIN = 5, PLAT_IOS = 9, PLAT_AND = 13 };

    // --- flags shared with the scripts ---
    static int32_t frameLimit;
    static bool is_lua_encry;
    static std::string pv_version;
    static bool isReLogin;
    static bool isReSelect;
    static bool isRelease;
    static bool isSyncAtlas;
    static bool isSyncTU;
    static bool isBackground;
    static bool isOpenPush;
    static std::string cdnUrlProvided;
    static bool isInitedGame;
    // The engine's run-time platform number, taken at first use (after the
    // client has chosen its platform); the scripts may overwrite it.
    static int32_t platform();
    static void set_platform(int32_t value);
    static std::string m_serverList;

    // Password of the script and hot-update archives: the setting
    // "lua_encry_key" unless the scripts set another.
    static std::string lua_encry_key();
    static void set_lua_encry_key(const std::string& key);

    // --- build settings, read lazily from the local settings ---
    static int32_t m_package_type;
    static int32_t m_platform_macro;
    static bool m_hotfix_flag;
    static bool m_external_test;
    static int32_t package_type();
    static int32_t platform_macro();
    static bool hotfix_flag();
    static bool external_test();
    static bool IsInternalNotSDK();
    static std::string GetPlantformName();
    static std::string platType();
    static std::string mark();
    static std::string protocol();
    static bool IsReleaseBuild();
    static std::string domain();
    static std::string cdnDomain();
    // The three host settings.
    static std::string ServerHost();
    static std::string ContentHost();
    static std::string TestHost();

    // --- folders and files (from the engine's folders) ---
    static inline const std::string Extension_Asset = ".ab";
    static inline const std::string Extension_Zip = ".zip";
    static inline const std::string Extension_Lua = ".lua";
    static inline const std::string PATH_GAME_DATA_RESOURCE = "txt/data_game";
    static std::string PATH_PERSISIONTENTDATA();
    static std::string PATH_STREAMINGASSETS();
    static std::string PATH_LUA();
    static std::string PATH_ASSETBUNDLE();
    static std::string PATH_ASSETBUNDLE_STREAMING();
    static std::string PATH_GAME_DATA_ROOT();
    static std::string PATH_GAME_DATA_STREAMING();
    static std::string targetLuaPath();
    static std::string targetAssetPath();
    static std::string AssetRoot();
    static std::string GetPathAssetBundle(const std::string& strArg);
    static bool CheckLuaPath();
    static bool CheckAssetPath();
    // Whether the local settings file exists where it is read.
    static bool CheckDataGamePath();
    static const std::string& ServerListCache() { return m_serverList; }
    static void SetServerListCache(const std::string& v) { m_serverList = v; }

    // --- asset-name tags ---
    static inline const std::string TAG_AVA_PART = "part";
    static inline const std::string TAG_AVATAR = "ava";
    static inline const std::string TAG_AVATAR_P = "ava_p";
    static inline const std::string TAG_EFFECT = "efx";
    static inline const std::string TAG_SCENE = "sce";
    static inline const std::string TAG_WAV = "wav";
    static inline const std::string TAG_FONT = "font";
    static inline const std::string TAG_UI = "ui";
    static inline const std::string TAG_UI_ATLAS = "ui_atlas";
    static inline const std::string TAG_UI_FONT = "ui_font";
    static inline const std::string TAG_TT_EFX = "te";
    static inline const std::string TAG_TT_SCE = "ts";
    static inline const std::string TAG_TT_UI = "tu";
    static inline const std::string TAG_SHADER_ASSET = "asset";
    static inline const std::string TAG_BUILTIN_SHADER = "builtin";

    // --- server addresses, built anew on each use ---
    static std::string ApplyHotfixUrl();
    static std::string HotfixUrl();
    static std::string HotfixUrlDownload();
    static std::string FirstPackageHotfixUrlDownload();
    static std::string SubPackageUrl();
    static std::string AssetsUrl();
    static std::string assetFullDomain();
    static std::string PackageTypeLink();
    static std::string ServerListLink_Examine();
    static std::string ServerListLink_Default();
    static std::string ServerGroupLink();
    static std::string ServerDetailLink();
    static std::string ServerConnectSuc();
    static std::string NoticeListLink(const std::string& channel, const std::string& server);
    static std::string GetPointLink(int32_t pStep);
    static std::string LogUrl();
    static std::string BadWordUrl();
    static std::string HotfixUrlUpload2();
    static std::string QueryMiniverUrl();
    static std::string GetStatisticsLink(int32_t pType);

    // Setting keys of the hosts and the archive password.
    static inline const std::string key_server_host = "server_host";
    static inline const std::string key_content_host = "content_host";
    static inline const std::string key_test_host = "test_host";
    static inline const std::string key_lua_encry_key = "lua_encry_key";

    // Caps on what unpacking a zip may inflate (bytes per entry, bytes per
    // archive, inflated-to-compressed ratio). Read from the settings by
    // ApplyArchiveLimits at start; a missing value keeps the built-in one,
    // one that is not a positive integer is ignored with a warning.
    static inline const std::string key_zip_max_entry_bytes = "zip_max_entry_bytes";
    static inline const std::string key_zip_max_archive_bytes = "zip_max_archive_bytes";
    static inline const std::string key_zip_max_ratio = "zip_max_ratio";
    static void ApplyArchiveLimits();

    // What the scripts' state may take: seconds one call into it may run
    // (default 10), MiB it may hold (default 1024), 0 for no limit; and, in a
    // development build only (not IsReleaseBuild), the full operating-system
    // and file libraries ("True" or "1"; off by default, and ignored with a
    // warning in a release build). A value that is not a number keeps the
    // default, with a warning.
    static inline const std::string key_script_callback_seconds = "script_callback_seconds";
    static inline const std::string key_script_memory_mb = "script_memory_mb";
    static inline const std::string key_script_full_libraries = "script_full_libraries";
    struct ScriptLimits {
        double callbackSeconds = 10;
        uint64_t memoryMB = 1024;
        bool fullLibraries = false;
    };
    static ScriptLimits ReadScriptLimits();

    // Class-start values of every static (tests).
    static void ResetForTests();

private:
    static std::string Setting(const std::string& key);
    static std::string S();
    static std::string C();
    static std::string m_lua_encry_key;
    static int32_t m_platform;
    static bool m_platformTaken;
};
