#include "script/LuaServer.h"

namespace script {

BindList LuaServer::EngineBindList() { return {}; }

}  // namespace script
