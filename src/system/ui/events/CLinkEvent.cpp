/*
 * Turns a click on a label into an event carrying the link under the pointer. Start fetches the
 * label from the same object; ReceiveMessage asks it for the URL at the UI camera's last world
 * position. Clicks count as handled even without a label, an event or a link.
 */
#include "system/ui/events/CLinkEvent.h"

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

void CLinkEvent::DeclareFields(engine::Fields<CLinkEvent>& f) { f.Field("textLinkEvent", &CLinkEvent::textLinkEvent); }

void CLinkEvent::Start() { lbl = GetComponent<toolkit::UILabel>(); }

bool CLinkEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    if (textLinkEvent.empty() || !lbl) return true;
    const std::string url = lbl->GetUrlAtPosition(toolkit::UICamera::lastWorldPosition);
    if (!url.empty()) uievents::Raise(textLinkEvent, GetGameObject(), url);
    return true;
}

void CLinkEvent::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    m_UIManager = static_cast<const CLinkEvent&>(source).m_UIManager;
}
