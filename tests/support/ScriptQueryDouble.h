#pragma once
// A stand-in for the Lua bridge behind core's script queries: answers come
// from `answer` (none while it is empty). Installed for the lifetime of the
// object; the one installed before comes back afterwards. Header-only: only
// the system's test programs, which link core, include it.

#include <functional>
#include <string>
#include <vector>

#include "system/core/settings/ScriptQueryServices.h"

namespace support {

class ScriptQueryDouble final : public ScriptQueryServices {
public:
    using Answer = std::function<script::Value(const std::string& dottedName, const std::vector<script::Value>& args)>;

    explicit ScriptQueryDouble(Answer a = {}) : answer(std::move(a)), m_before(ScriptQueryServices::Install(this)) {}
    ~ScriptQueryDouble() override { ScriptQueryServices::Install(m_before); }
    ScriptQueryDouble(const ScriptQueryDouble&) = delete;
    ScriptQueryDouble& operator=(const ScriptQueryDouble&) = delete;

    script::Value CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args) override {
        return answer ? answer(dottedName, args) : script::Value();
    }

    Answer answer;

private:
    ScriptQueryServices* m_before;
};

}  // namespace support
