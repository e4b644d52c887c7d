#include "system/ui/text/SwitchUseEmoji.h"

bool SwitchUseEmoji::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "OnClick" || !label) return false;
    label->SetUseEmojis(!label->useEmojis());
    return true;
}
