/*
 * Forwards script calls to the installed ScriptQueryServices and turns answers into text, with
 * TextOf as the one place for the text rules.
 */
#include "system/core/settings/ScriptQuery.h"

#include "system/core/settings/ScriptQueryServices.h"

ScriptValue ScriptQuery::CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args) {
    // Looked up on each call rather than kept, so a service installed later serves the next query.
    ScriptQueryServices* scripts = ScriptQueryServices::Find();
    return scripts ? ScriptValue(scripts->CallFunctionByName(dottedName, args)) : ScriptValue();
}

std::string ScriptQuery::TextOf(const script::Value& value) {
    if (value.GetKind() == script::Value::Kind::Bool) return value.AsBool() ? "True" : "False";
    if (value.GetKind() == script::Value::Kind::Number || value.GetKind() == script::Value::Kind::Integer ||
        value.GetKind() == script::Value::Kind::String)
        return value.AsString();
    // A kind not handled above gets its Describe text instead of being dropped.
    return value.IsNone() ? std::string() : value.Describe();
}

std::string ScriptValue::ToText() const { return ScriptQuery::TextOf(*this); }
