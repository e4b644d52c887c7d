#pragma once
// One service that a lower layer needs from a higher one: an interface the
// lower layer declares and the top of the program implements and installs at
// start. It sits in the engine, the lowest layer, so the toolkit's services
// and the system's are one mechanism.
//
//   class DeviceServices : public engine::Service<DeviceServices> { ... pure virtuals ... };
//   DeviceServices::Install(&impl);  DeviceServices::Get().GetChannelID();
//
// Two ways to reach it, one behaviour when nobody installed it: the error line
// "<name> are not installed" is written once (until the next Install), then
// Get throws it and Find answers null, so a caller on a frame path skips the
// operation instead of throwing every frame.

#include <stdexcept>
#include <string>

#include "engine/Log.h"

namespace engine {

template <typename I>
class Service {
public:
    virtual ~Service() = default;

    // Null removes it. Returns the one installed before.
    static I* Install(I* service) {
        I* before = s_installed;
        s_installed = service;
        s_reported = false;
        return before;
    }
    static bool IsInstalled() { return s_installed != nullptr; }
    static I& Get() {
        if (!s_installed) {
            ReportMissing();
            throw std::logic_error(MissingText());
        }
        return *s_installed;
    }
    static I* Find() {
        if (!s_installed) ReportMissing();
        return s_installed;
    }

private:
    static std::string MissingText() { return std::string(I::kServiceName) + " are not installed"; }
    static void ReportMissing() {
        // Flag first: the log's own listeners may reach this service again.
        if (s_reported) return;
        s_reported = true;
        Log::Error(MissingText());
    }

    static inline I* s_installed = nullptr;
    static inline bool s_reported = false;
};

}  // namespace engine
