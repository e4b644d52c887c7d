#include "system/ui/events/CExcuteOnClick.h"

bool CExcuteOnClick::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "OnClick") return false;
    onClick.Execute();
    return true;
}
