#include "system/all/BindCustom.h"

// Declares Register<X> (defined in X_lua.cpp) and appends it.
#define GAME_EXPORT(X)                      \
    do {                                    \
        void Register##X(lua_State*);       \
        list.push_back({#X, &Register##X}); \
    } while (0)

script::BindList BindCustom::GetBindList() {
    script::BindList list;
    list.reserve(232);

    // 1. Start-up and core services
    GAME_EXPORT(CSendPoint);
    GAME_EXPORT(CCamera);
    GAME_EXPORT(GameData);
    GAME_EXPORT(GlobalPath);
    GAME_EXPORT(DB);
    GAME_EXPORT(TimeManager);
    GAME_EXPORT(CEventDelegate);
    GAME_EXPORT(Util);
    GAME_EXPORT(StringMD5);
    GAME_EXPORT(UtilAnimation);
    GAME_EXPORT(UtilAnimator);
    GAME_EXPORT(UtilCamera);
    GAME_EXPORT(UtilGameObject);
    GAME_EXPORT(UtilInt64);
    GAME_EXPORT(UtilTime);
    GAME_EXPORT(CMathX);
    GAME_EXPORT(Bezier);
    GAME_EXPORT(BigNumber);

    // 2. Lua scripting bridge
    GAME_EXPORT(CLuaManager);

    // 3. Server connection
    GAME_EXPORT(CNetMonitor);
    GAME_EXPORT(CByteBuffer);
    GAME_EXPORT(CDataPackage);
    GAME_EXPORT(CByteBufferPool);

    // 4. Asset loading and pools
    // 5. UI widgets and input (then the UI toolkit's classes)
    // 6. Hot update and launcher
    GAME_EXPORT(CSubPackageManager);
    GAME_EXPORT(UtilityZip);
    GAME_EXPORT(UtilityLZMA);
    // 7. World view
    // 8. Effects and combat display
    GAME_EXPORT(CHeadAnchor);
    // 9. Platform SDK, channels and device services
    // 10. Developer tools
    // Engine and system types beyond the binding layer's own lists
    GAME_EXPORT(DateTime);

    return list;
}

#undef GAME_EXPORT
