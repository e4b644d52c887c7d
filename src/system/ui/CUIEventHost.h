#pragma once
// The toolkit's widgets reach the scripts through this host: the gate asks
// the named Lua function with the widget's path (only a boolean false
// vetoes), and events go through the view manager's gateway. Start-up
// installs one for the life of the process.

#include "toolkit/input/UIEventHost.h"

class CUIEventHost final : public toolkit::UIEventHost {
public:
    bool OpenGate(const std::string& gateFunction, engine::GameObject* widget) override;
    void SendEvent(const std::string& eventID, engine::GameObject* target, const std::string& targetKey,
                   const std::string& viewName) override;

    // The process's host (installed by start-up).
    static CUIEventHost& Instance();
};
