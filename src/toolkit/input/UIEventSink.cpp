/*
 * Hands each UI message on an object to the one callback set for it. Get supplies the component,
 * adding it on first use, so repeated calls for an object share one set of callbacks.
 */
#include "toolkit/input/UIEventSink.h"

#include "toolkit/input/UICamera.h"

namespace toolkit {

// go must not be null; it is used without a check.
engine::Ref<UIEventSink> UIEventSink::Get(engine::GameObject* go) {
    engine::Ref<UIEventSink> s = go->GetComponent<UIEventSink>();
    return s ? s : go->AddComponent<UIEventSink>();
}

// Answers true only when a callback ran. An unset callback, or a bool or drag step missing from
// the message, falls through to false; the drop and drag-over callbacks instead get a null other
// object.
bool UIEventSink::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    engine::GameObject* go = GetGameObject();
    const bool* b = std::get_if<bool>(&arg);
    const auto* v = std::get_if<engine::Vector2>(&arg);
    const auto* o = std::get_if<engine::Ref<engine::GameObject>>(&arg);
    engine::GameObject* other = o ? o->get() : nullptr;
    if (name == "OnClick" && onClick)
        onClick(go);
    else if (name == "OnDoubleClick" && onDoubleClick)
        onDoubleClick(go);
    else if (name == "OnDragStart" && onDragStart)
        onDragStart(go);
    else if (name == "OnDragEnd" && onDragEnd)
        onDragEnd(go);
    else if (name == "OnHover" && onHover && b)
        onHover(go, *b);
    else if (name == "OnPress" && onPress && b)
        onPress(go, *b);
    else if (name == "OnSelect" && onSelect && b)
        onSelect(go, *b);
    else if (name == "OnDrag" && onDrag && v)
        onDrag(go, *v);
    else if (name == "OnDrop" && onDrop)
        onDrop(go, other);
    else if (name == "OnDragOver" && onDragOver)
        onDragOver(go, other);
    else if (name == "OnDragOut" && onDragOut)
        onDragOut(go, other);
    else
        return false;
    return true;
}

}  // namespace toolkit
