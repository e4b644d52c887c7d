#include "toolkit/input/UIEventHooks.h"

#include "toolkit/input/UIMessage.h"

namespace toolkit {

UIEventHooks* UIEventHooks::current = nullptr;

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
    engine::Ref<UIEventHooks> keep(this);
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
    lastDelta = v ? *v : engine::Vector2();
    lastObject = o ? *o : nullptr;
    UIDelegate* list = nullptr;
    if (name == UIMessage::Hover && b)
        list = *b ? &onHoverOver : &onHoverOut;
    else if (name == UIMessage::Press && b)
        list = *b ? &onPress : &onRelease;
    else if (name == UIMessage::Select && b)
        list = *b ? &onSelect : &onDeselect;
    else if (name == UIMessage::Click)
        list = &onClick;
    else if (name == UIMessage::DoubleClick)
        list = &onDoubleClick;
    else if (name == UIMessage::DragStart)
        list = &onDragStart;
    else if (name == UIMessage::Drag)
        list = &onDrag;
    else if (name == UIMessage::DragEnd)
        list = &onDragEnd;
    else if (name == UIMessage::DragOver)
        list = &onDragOver;
    else if (name == UIMessage::DragOut)
        list = &onDragOut;
    else if (name == UIMessage::Drop)
        list = &onDrop;
    if (!list) return false;
    Run(*list);
    return true;
}

}  // namespace toolkit
