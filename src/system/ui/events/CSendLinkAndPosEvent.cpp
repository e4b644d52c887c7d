/*
 * Records where a touch or left mouse press begins, then on a click asks the own label for the
 * link under the UI camera's last world position. A link found is raised as one text together with
 * the recorded position.
 */
#include "system/ui/events/CSendLinkAndPosEvent.h"

#include <cstdio>

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

void CSendLinkAndPosEvent::DeclareFields(engine::Fields<CSendLinkAndPosEvent>& f) {
    f.Field("textLinkEvent", &CSendLinkAndPosEvent::textLinkEvent)
        .Field("triggerByThis", &CSendLinkAndPosEvent::triggerByThis);
}

// 512.5 becomes "512.5" and 0 becomes "0"; the longest form, with sign and exponent, fits well
// inside the buffer.
std::string CSendLinkAndPosEvent::FloatText(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    return buf;
}

void CSendLinkAndPosEvent::Start() { mLabel = GetComponent<toolkit::UILabel>(); }

void CSendLinkAndPosEvent::Update() {
    if (triggerByThis && uievents::DeviceInputDown(0)) mClickPos = uievents::DeviceInputPosition(0);
}

bool CSendLinkAndPosEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    // Still handled without an event id or label.
    if (textLinkEvent.empty() || !mLabel) return true;
    const std::string url = mLabel->GetUrlAtPosition(toolkit::UICamera::lastWorldPosition);
    if (url.empty()) return true;
    uievents::Raise(textLinkEvent, GetGameObject(),
                    url + "," + FloatText(mClickPos.x) + "," + FloatText(mClickPos.y) + "," + FloatText(mClickPos.z));
    return true;
}
