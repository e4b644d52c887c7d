#include "toolkit/input/UIEventHost.h"

namespace toolkit {

namespace {
UIEventHost* g_host = nullptr;
}

UIEventHost* UIEventHost::Install(UIEventHost* host) {
    UIEventHost* was = g_host;
    g_host = host;
    return was;
}

UIEventHost* UIEventHost::Get() { return g_host; }

bool UIEventHost::Gate(const std::string& gateFunction, engine::GameObject* widget) {
    return !g_host || g_host->OpenGate(gateFunction, widget);
}

void UIEventHost::Raise(const std::string& eventID, engine::GameObject* widget, const std::string& targetKey) {
    if (eventID.empty() || !g_host) return;
    // Copies: the script may change the fields while the event is handed on.
    const std::string id = eventID, key = targetKey, name = widget ? widget->GetName() : std::string();
    g_host->SendEvent(id, widget, key, name);
}

}  // namespace toolkit
