/*
 * Maps each UI message to one callback list and runs it. ReceiveMessage stores the message's
 * payload in lastDelta and lastObject, picks the list, and Run publishes this component as current
 * while the callbacks execute.
 */
#include "toolkit/input/UIEventHooks.h"

namespace toolkit {

UIEventHooks* UIEventHooks::current = nullptr;

// Names are case-sensitive and start with a lower-case "on", unlike the messages: "OnPress"
// arrives as one message but feeds the two lists "onPress" and "onRelease".
UIDelegate* UIEventHooks::List(std::string_view name) {
    const std::pair<std::string_view, UIDelegate*> lists[] = {
        {"onHoverOver", &onHoverOver}, {"onHoverOut", &onHoverOut},
        {"onPress", &onPress},         {"onRelease", &onRelease},
        {"onSelect", &onSelect},       {"onDeselect", &onDeselect},
        {"onClick", &onClick},         {"onDoubleClick", &onDoubleClick},
        {"onDragStart", &onDragStart}, {"onDrag", &onDrag},
        {"onDragEnd", &onDragEnd},     {"onDragOver", &onDragOver},
        {"onDragOut", &onDragOut},     {"onDrop", &onDrop},
    };
    for (const auto& [n, l] : lists)
        if (n == name) return l;
    return nullptr;
}

void UIEventHooks::Run(UIDelegate& list) {
    // Holds a reference so the component and its list outlive a callback that drops the last other
    // one.
    engine::Ref<UIEventHooks> keep(this);
    // Callbacks can set off another hook's list, so the earlier value is put back afterwards, also
    // when a callback throws; otherwise current would keep naming this component.
    UIEventHooks* was = current;
    current = this;
    try {
        list.Execute();
    } catch (...) {
        current = was;
        throw;
    }
    current = was;
}

bool UIEventHooks::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    const bool* b = std::get_if<bool>(&arg);
    const auto* v = std::get_if<engine::Vector2>(&arg);
    const auto* o = std::get_if<engine::Ref<engine::GameObject>>(&arg);
    // Both are reset on each message, so a click after a drag does not show the old step.
    lastDelta = v ? *v : engine::Vector2();
    lastObject = o ? *o : nullptr;
    UIDelegate* list = nullptr;
    if (name == "OnHover" && b)
        list = *b ? &onHoverOver : &onHoverOut;
    else if (name == "OnPress" && b)
        list = *b ? &onPress : &onRelease;
    else if (name == "OnSelect" && b)
        list = *b ? &onSelect : &onDeselect;
    else if (name == "OnClick")
        list = &onClick;
    else if (name == "OnDoubleClick")
        list = &onDoubleClick;
    else if (name == "OnDragStart")
        list = &onDragStart;
    else if (name == "OnDrag")
        list = &onDrag;
    else if (name == "OnDragEnd")
        list = &onDragEnd;
    else if (name == "OnDragOver")
        list = &onDragOver;
    else if (name == "OnDragOut")
        list = &onDragOut;
    else if (name == "OnDrop")
        list = &onDrop;
    // Reached for an unknown name, or for hover, press or select without a bool.
    if (!list) return false;
    Run(*list);
    return true;
}

}  // namespace toolkit
