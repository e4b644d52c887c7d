#pragma once
// What the widgets ask of the program above the toolkit: the script gate
// before a click or a toggle acts, and the gateway that carries their events
// to the scripts. One host at a time; without one, nothing is vetoed and no
// event leaves the toolkit.

#include <string>

#include "engine/GameObject.h"

namespace toolkit {

class UIEventHost {
public:
    virtual ~UIEventHost() = default;
    // False only when the gate function answered a boolean false.
    virtual bool OpenGate(const std::string& gateFunction, engine::GameObject* widget) = 0;
    virtual void SendEvent(const std::string& eventID, engine::GameObject* target, const std::string& targetKey,
                           const std::string& viewName) = 0;

    // Returns the host that was installed before (null for none).
    static UIEventHost* Install(UIEventHost* host);
    static UIEventHost* Get();

    // Helpers for the widgets: no host lets everything through.
    static bool Gate(const std::string& gateFunction, engine::GameObject* widget);
    // Nothing for an empty id; the widget's own object name is the view name.
    static void Raise(const std::string& eventID, engine::GameObject* widget, const std::string& targetKey);
};

}  // namespace toolkit
