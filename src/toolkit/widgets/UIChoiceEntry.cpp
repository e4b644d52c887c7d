/*
 * Passes a click on one entry of an open choice list to the list that made it, which then takes
 * the entry's item and closes.
 */
#include "toolkit/widgets/UIChoiceEntry.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void UIChoiceEntry::DeclareFields(engine::Fields<UIChoiceEntry>& f) {
    f.Field("list", &UIChoiceEntry::list).Field("item", &UIChoiceEntry::item);
}

bool UIChoiceEntry::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    // Without a list the click is left unhandled.
    if (name != UIMessage::Click || !list) return false;
    list->Pick(item);
    return true;
}

}  // namespace toolkit
