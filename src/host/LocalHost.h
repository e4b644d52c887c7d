#pragma once
// The machine's own name and the addresses the system resolver gives for it.

#include <string>
#include <vector>

namespace host {

class LocalHost {
public:
    static std::string HostName();
    // The IPv4 addresses (dotted) the resolver gives for name, in its order;
    // a resolver failure throws std::runtime_error.
    static std::vector<std::string> ResolveIPv4(const std::string& name);
};

}  // namespace host
