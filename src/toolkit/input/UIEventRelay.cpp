/*
 * Passes each message it receives on to target through UICamera::Notify. A missing target, or the
 * relay's own object, is refused, since forwarding to itself would loop.
 */
#include "toolkit/input/UIEventRelay.h"

#include "engine/ComponentFields.h"
#include "toolkit/input/UICamera.h"

namespace toolkit {

bool UIEventRelay::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!target || target.get() == GetGameObject()) return false;
    UICamera::Notify(target.get(), name, arg);
    return true;
}

void UIEventRelay::DeclareFields(engine::Fields<UIEventRelay>& f) { f.Field("target", &UIEventRelay::target); }

}  // namespace toolkit
