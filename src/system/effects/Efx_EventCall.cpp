/*
 * On each play, calls the Lua function named by m_strEventID with m_strParamSet as its argument;
 * without a CLuaManager instance nothing happens.
 */
#include "system/effects/Efx_EventCall.h"

#include "engine/ComponentFields.h"
#include "system/lua/CLuaManager.h"

void Efx_EventCall::DeclareFields(engine::Fields<Efx_EventCall>& f) {
    f.Base<BaseEffect>()
        .Field("m_strEventID", &Efx_EventCall::m_strEventID)
        .Field("m_strParamSet", &Efx_EventCall::m_strParamSet);
}

void Efx_EventCall::onEffectPlay() {
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callLuaFunc(m_strEventID, script::Value(m_strParamSet));
}
