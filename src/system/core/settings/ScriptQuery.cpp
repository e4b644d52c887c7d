#include "system/core/settings/ScriptQuery.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"

namespace {
ScriptQuery::CallFn& Handler() {
    static ScriptQuery::CallFn fn;
    return fn;
}
}  // namespace

ScriptValue ScriptValue::Bool(bool b) {
    ScriptValue v;
    v.kind = Kind::Bool;
    v.boolean = b;
    return v;
}

ScriptValue ScriptValue::Number(double n) {
    ScriptValue v;
    v.kind = Kind::Number;
    v.number = n;
    return v;
}

ScriptValue ScriptValue::String(std::string s) {
    ScriptValue v;
    v.kind = Kind::String;
    v.text = std::move(s);
    return v;
}

std::string ScriptValue::ToText() const {
    switch (kind) {
        case Kind::None: return {};
        case Kind::Bool: return boolean ? "True" : "False";
        case Kind::String: return text;
        case Kind::Number: {
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.2e18)
                return std::to_string(static_cast<long long>(number));
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, number);
            return std::string(buf, r.ptr);
        }
        case Kind::Array: {
            std::string out;
            for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i].ToText();
            return out;
        }
        case Kind::Other: return text;
    }
    return {};
}

void ScriptQuery::SetHandler(CallFn fn) { Handler() = std::move(fn); }

bool ScriptQuery::HasHandler() { return static_cast<bool>(Handler()); }

ScriptValue ScriptQuery::CallFunctionByName(const std::string& dottedName, const std::vector<ScriptValue>& args) {
    if (!Handler()) {
        engine::Log::Warning("m_luastate is null, callfunction returned;");
        return {};
    }
    // Copy: a handler may replace the slot while it runs (a Lua rebuild).
    CallFn fn = Handler();
    return fn(dottedName, args);
}
