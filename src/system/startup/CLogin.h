#pragma once
// The restart path: a component of a scene of its own. When it starts it
// tears the running client down in a fixed order and loads the first scene
// "Main" again, so start-up runs from the beginning. The settings store, the
// statics of GlobalPath and the plain-object singletons survive.

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"

class CLogin : public engine::SwitchableComponent {
public:
    // Releases the network monitor, then clears the static instances of the
    // managers, in a fixed order.
    static void ClearData();
    // Closes the network monitor's connections and threads when it is alive.
    static void ReleaseNetMonitor();

    void Start() override;

private:
    engine::Task Restart();
};
