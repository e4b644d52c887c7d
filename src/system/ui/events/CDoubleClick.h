#pragma once
// Double click in scaled game time: a second click within `interval` calls
// HandleEvent at once with eventID (and onDoubleClick); a lone click calls it
// with eventIDSingle `interval` x 1.1 seconds later, unless a second click
// cancels it first.

#include <functional>
#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Task.h"

class CDoubleClick : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CDoubleClick>& f);

    float interval = 0.2f;
    std::string eventID;
    std::string targetKey;
    std::string eventIDSingle;
    std::string targetKeySingle;
    std::function<void(engine::GameObject*)> onDoubleClick;
    bool isTriggerSingle = false;

    double mLastClickTime = 0;
    bool mIsCancelSingle = false;

    void SingleClick();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;

private:
    void CallHandleEvent(const std::string& id, const std::string& key);
    engine::TaskHandle mPendingSingle;
};
