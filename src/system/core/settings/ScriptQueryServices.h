#pragma once
// Core's way into the scripts. Core is built before the Lua bridge, so the
// top of the system implements this with CLuaManager::callFunctionByName and
// installs it at start.

#include <string>
#include <vector>

#include "engine/Service.h"
#include "script/Value.h"

class ScriptQueryServices : public engine::Service<ScriptQueryServices> {
public:
    static constexpr const char* kServiceName = "ScriptQueryServices";

    // The function's answer; none when it returns nothing or fails.
    virtual script::Value CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args) = 0;
};
