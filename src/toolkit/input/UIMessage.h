#pragma once
// The names of the messages the UI camera and the widgets send to objects
// (GameObject::SendMessage, UICamera::Notify) and that components match in
// ReceiveMessage. Code names them only through these constants, so a
// misspelt name fails to compile instead of never matching. The texts stay
// as they are: documents and scripts that name a message by its text (a
// click message's target function, UICamera.Notify) keep working.

#include <string_view>

namespace toolkit {

struct UIMessage {
    // A press began (true) or ended (false).
    static constexpr std::string_view Press = "OnPress";
    // A press and release on the same object, and two of them in quick succession.
    static constexpr std::string_view Click = "OnClick";
    static constexpr std::string_view DoubleClick = "OnDoubleClick";
    // The pointer came over (true) or left (false) the object.
    static constexpr std::string_view Hover = "OnHover";
    // The object became (true) or stopped being (false) the selected one.
    static constexpr std::string_view Select = "OnSelect";
    // A drag: its start, each move (the delta in screen pixels), its end.
    static constexpr std::string_view DragStart = "OnDragStart";
    static constexpr std::string_view Drag = "OnDrag";
    static constexpr std::string_view DragEnd = "OnDragEnd";
    // A dragged object came over or left this object.
    static constexpr std::string_view DragOver = "OnDragOver";
    static constexpr std::string_view DragOut = "OnDragOut";
    // A dragged object was released over this object (the argument).
    static constexpr std::string_view Drop = "OnDrop";
    // A wheel turn over the object.
    static constexpr std::string_view Scroll = "OnScroll";
    // A key went down (its code) or text was typed (the text) while selected.
    static constexpr std::string_view Key = "OnKey";
    static constexpr std::string_view TextInput = "OnInput";
};

}  // namespace toolkit
