#pragma once
// One service that a lower layer needs from a higher one: an interface the
// lower layer declares and the top of the system implements and installs at
// start. Using a service that nobody installed is a clear failure, never a
// silent skip.
//
//   class DeviceServices : public Service<DeviceServices> { ... pure virtuals ... };
//   DeviceServices::Install(&impl);  DeviceServices::Get().GetChannelID();

#include <stdexcept>
#include <string>

template <typename I>
class Service {
public:
    virtual ~Service() = default;

    // Null removes it. Returns the one installed before.
    static I* Install(I* service) {
        I* before = s_installed;
        s_installed = service;
        return before;
    }
    static bool IsInstalled() { return s_installed != nullptr; }
    static I& Get() {
        if (!s_installed) throw std::logic_error(std::string(I::kServiceName) + " are not installed");
        return *s_installed;
    }

private:
    static inline I* s_installed = nullptr;
};
