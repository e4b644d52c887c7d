/*
 * Passes each frame's delta time to the Lua server; once destroyed, the host does nothing more.
 */
#include "script/LuaHost.h"

#include "engine/Time.h"
#include "script/LuaServer.h"

namespace script {

void LuaHost::Update() {
    if (m_server) m_server->Tick(engine::Time::GetDeltaTime());
}

void LuaHost::OnDestroy() {
    if (m_server) m_server->HostGone();
    m_server = nullptr;
}

}  // namespace script
