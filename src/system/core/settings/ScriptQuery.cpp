#include "system/core/settings/ScriptQuery.h"

#include "engine/Log.h"

namespace {
ScriptQuery::CallFn& Handler() {
    static ScriptQuery::CallFn fn;
    return fn;
}
}  // namespace

void ScriptQuery::SetHandler(CallFn fn) { Handler() = std::move(fn); }

bool ScriptQuery::HasHandler() { return static_cast<bool>(Handler()); }

ScriptValue ScriptQuery::CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args) {
    if (!Handler()) {
        engine::Log::Warning("m_luastate is null, callfunction returned;");
        return {};
    }
    // Copy: a handler may replace the slot while it runs (a Lua rebuild).
    CallFn fn = Handler();
    return fn(dottedName, args);
}

std::string ScriptQuery::TextOf(const script::Value& value) {
    if (value.GetKind() == script::Value::Kind::Bool) return value.AsBool() ? "True" : "False";
    if (value.GetKind() == script::Value::Kind::Number || value.GetKind() == script::Value::Kind::Integer ||
        value.GetKind() == script::Value::Kind::String)
        return value.AsString();
    return value.IsNone() ? std::string() : value.Describe();
}

std::string ScriptValue::ToText() const { return ScriptQuery::TextOf(*this); }
