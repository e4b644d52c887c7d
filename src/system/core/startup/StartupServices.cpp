/*
 * Holds the single shared set of slots and the helpers that call a slot only when it is filled.
 */
#include "system/core/startup/StartupServices.h"

StartupServices& StartupServices::Get() {
    static StartupServices services;
    return services;
}

// Assigns into the same static object, so references obtained from Get stay valid and see the
// emptied slots.
void StartupServices::Reset() { Get() = StartupServices(); }

void StartupServices::GetManager(const std::string& name) const {
    auto it = managers.find(name);
    if (it != managers.end() && it->second.getInstance) it->second.getInstance();
}

void StartupServices::ClearManager(const std::string& name) const {
    auto it = managers.find(name);
    if (it != managers.end() && it->second.clearInstance) it->second.clearInstance();
}

StartupServices::Tick StartupServices::Take(const TickSource& source) {
    if (!source) return {};
    return source();
}
