/*
 * Sends a named message to a target object, or to its children as well, when a chosen trigger
 * arrives. ReceiveMessage matches the trigger and calls Send, which can also be called directly;
 * mSending blocks both while a message is going out.
 */
#include "toolkit/input/UIClickMessage.h"

#include "engine/ComponentFields.h"
#include "toolkit/UIObjectPath.h"

namespace toolkit {

void UIClickMessage::DeclareFields(engine::Fields<UIClickMessage>& f) {
    f.Field("target", &UIClickMessage::targetPath)
        .Field("functionName", &UIClickMessage::functionName)
        .Field("trigger", &UIClickMessage::trigger)
        .Field("includeChildren", &UIClickMessage::includeChildren);
}

int UIClickMessage::Send() {
    if (functionName.empty() || mSending) return 0;
    // Looked up at the first send and then kept; a failed lookup is tried again next time.
    if (!target && !targetPath.empty())
        target = engine::Ref<engine::GameObject>(FindByPath(GetGameObject(), targetPath));
    engine::Ref<engine::GameObject> go = target ? target : engine::Ref<engine::GameObject>(GetGameObject());
    // A path that finds nothing sends nothing, instead of falling back to this object.
    if (!target && !targetPath.empty()) return 0;
    if (!go) return 0;
    // A target that is this object must not feed the message back in.
    mSending = true;
    // The receiver gets this component's object, not the target, as the argument.
    const engine::MessageArg arg = engine::Ref<engine::GameObject>(GetGameObject());
    int n = 0;
    try {
        n = includeChildren ? go->BroadcastMessage(functionName, arg) : go->SendMessage(functionName, arg);
    } catch (...) {
        // Without this reset, one throwing receiver would silence the component for good.
        mSending = false;
        throw;
    }
    mSending = false;
    return n;
}

bool UIClickMessage::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled() || mSending) return false;
    const TriggerMatch m = MatchMessage(trigger, name, arg);
    if (!m.fires || !m.forward) return false;
    Send();
    return true;
}

void UIClickMessage::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    target = static_cast<const UIClickMessage&>(source).target;
}

}  // namespace toolkit
