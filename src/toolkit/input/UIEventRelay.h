#pragma once
// Forwards the UI camera's messages to another object.

#include <functional>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "toolkit/input/UIEventSink.h"

namespace toolkit {

class UIEventRelay : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIEventRelay>& f);
};

}  // namespace toolkit
