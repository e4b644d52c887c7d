#pragma once
// Failures counted per name (a file, a bundle) against one RetryPolicy.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "system/core/util/RetryPolicy.h"

class RetryFailures {
public:
    explicit RetryFailures(const RetryPolicy& policy) : m_policy(policy) {}
    // Counts one more failure of name: the wait before its next try, or
    // none when its tries are used up.
    std::optional<float> Failed(const std::string& name) {
        const int32_t failed = ++m_failed[name];
        if (!m_policy.MayRetry(failed)) return std::nullopt;
        return m_policy.WaitAfter(failed);
    }
    int32_t Count(const std::string& name) const {
        const auto it = m_failed.find(name);
        return it == m_failed.end() ? 0 : it->second;
    }
    void Clear() { m_failed.clear(); }

private:
    RetryPolicy m_policy;
    std::map<std::string, int32_t> m_failed;
};
