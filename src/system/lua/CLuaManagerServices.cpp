/*
 * Keeps one instance, built on first Get; Reset assigns over it, so references stay valid.
 */
#include "system/lua/CLuaManagerServices.h"

CLuaManagerServices& CLuaManagerServices::Get() {
    static CLuaManagerServices services;
    return services;
}

void CLuaManagerServices::Reset() { Get() = CLuaManagerServices{}; }
