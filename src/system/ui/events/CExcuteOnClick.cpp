/*
 * Executes the onClick delegates for a click and returns false for other messages.
 */
#include "system/ui/events/CExcuteOnClick.h"

#include "toolkit/input/UIMessage.h"

bool CExcuteOnClick::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    onClick.Execute();
    return true;
}
