#include "toolkit/input/UIEventRelay.h"

#include "toolkit/input/UICamera.h"

namespace toolkit {

bool UIEventRelay::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!target || target.get() == GetGameObject()) return false;
    UICamera::Notify(target.get(), name, arg);
    return true;
}

void UIEventRelay::CopyFrom(const engine::Component& source) {
    Component::CopyFrom(source);
    target = static_cast<const UIEventRelay&>(source).target;
}

}  // namespace toolkit
