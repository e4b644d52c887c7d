#pragma once
// Core's calls into the scripts, through ScriptQueryServices; without that
// service every call answers none.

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
    // callFunctionByName: none when the function returns nothing or fails.
    static ScriptValue CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args = {});

    // The text form of an answer: texts as they are, numbers in decimal,
    // booleans "True"/"False"; empty for none.
    static std::string TextOf(const script::Value& value);
};
