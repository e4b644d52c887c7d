/*
 * Flips the label's emoji setting on a click; other messages, or an unset label, return false.
 */
#include "system/ui/text/SwitchUseEmoji.h"

#include "toolkit/input/UIMessage.h"

bool SwitchUseEmoji::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click || !label) return false;
    label->SetUseEmojis(!label->useEmojis());
    return true;
}
