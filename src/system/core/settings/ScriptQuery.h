#pragma once
// Core's way into the scripts. Core is built before the Lua bridge, so the
// bridge (or src/system/all) fills this slot with a call of
// CLuaManager::callFunctionByName; until then every call is refused the way
// the bridge refuses calls while no Lua state runs.

#include <functional>
#include <string>
#include <vector>

// A value a script function handed back, as far as core reads it.
struct ScriptValue {
    enum class Kind { None, Bool, Number, String, Array, Other };
    Kind kind = Kind::None;
    bool boolean = false;
    double number = 0;
    std::string text;                // String; for Other, the value's type name
    std::vector<ScriptValue> items;  // Array (several return values)

    static ScriptValue Bool(bool b);
    static ScriptValue Number(double n);
    static ScriptValue String(std::string s);

    bool IsNone() const { return kind == Kind::None; }
    // The text form: texts as they are, integral numbers without a fraction,
    // booleans "True"/"False"; empty for none.
    std::string ToText() const;
};

class ScriptQuery {
public:
    using CallFn = std::function<ScriptValue(const std::string& dottedName, const std::vector<ScriptValue>& args)>;

    // Filled by the Lua bridge; empty restores the refusing default.
    static void SetHandler(CallFn fn);
    static bool HasHandler();
    // callFunctionByName: none when the function returns nothing or fails.
    static ScriptValue CallFunctionByName(const std::string& dottedName, const std::vector<ScriptValue>& args = {});
};
