#pragma once
// Core's way into the scripts. Core is built before the Lua bridge, so the
// bridge (or src/system/all) fills this slot with a call of
// CLuaManager::callFunctionByName; until then every call is refused the way
// the bridge refuses calls while no Lua state runs.

#include <functional>
#include <string>
#include <vector>

#include "script/Value.h"

// A script's answer (script::Value) with its text form at hand.
struct ScriptValue : script::Value {
    ScriptValue() = default;
    ScriptValue(script::Value v) : script::Value(std::move(v)) {}
    // Texts as they are, numbers in decimal, booleans "True"/"False"; empty for none.
    std::string ToText() const;
};

class ScriptQuery {
public:
    using CallFn = std::function<script::Value(const std::string& dottedName, const std::vector<script::Value>& args)>;

    // Filled by the Lua bridge; empty restores the refusing default.
    static void SetHandler(CallFn fn);
    static bool HasHandler();
    // callFunctionByName: none when the function returns nothing or fails.
    static ScriptValue CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args = {});

    // The text form of an answer: texts as they are, numbers in decimal,
    // booleans "True"/"False"; empty for none.
    static std::string TextOf(const script::Value& value);
};
