#include "toolkit/input/UIEventSink.h"

#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

engine::Ref<UIEventSink> UIEventSink::Get(engine::GameObject* go) {
    engine::Ref<UIEventSink> s = go->GetComponent<UIEventSink>();
    return s ? s : go->AddComponent<UIEventSink>();
}

bool UIEventSink::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    engine::GameObject* go = GetGameObject();
    const bool* b = std::get_if<bool>(&arg);
    const auto* v = std::get_if<engine::Vector2>(&arg);
    const auto* o = std::get_if<engine::Ref<engine::GameObject>>(&arg);
    engine::GameObject* other = o ? o->get() : nullptr;
    if (name == UIMessage::Click && onClick)
        onClick(go);
    else if (name == UIMessage::DoubleClick && onDoubleClick)
        onDoubleClick(go);
    else if (name == UIMessage::DragStart && onDragStart)
        onDragStart(go);
    else if (name == UIMessage::DragEnd && onDragEnd)
        onDragEnd(go);
    else if (name == UIMessage::Hover && onHover && b)
        onHover(go, *b);
    else if (name == UIMessage::Press && onPress && b)
        onPress(go, *b);
    else if (name == UIMessage::Select && onSelect && b)
        onSelect(go, *b);
    else if (name == UIMessage::Drag && onDrag && v)
        onDrag(go, *v);
    else if (name == UIMessage::Drop && onDrop)
        onDrop(go, other);
    else if (name == UIMessage::DragOver && onDragOver)
        onDragOver(go, other);
    else if (name == UIMessage::DragOut && onDragOut)
        onDragOut(go, other);
    else
        return false;
    return true;
}

}  // namespace toolkit
