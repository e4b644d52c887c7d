#pragma once
// Lists of callbacks for the UI camera's messages to this object: hover in
// and out, press and release, select and deselect, click, double click,
// drag start, drag, drag end, something dragged over or out, a drop. While a
// list runs, `current` is this component and lastDelta / lastObject hold the
// message's drag step or other object.

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Vector2.h"
#include "toolkit/input/UIDelegate.h"

namespace toolkit {

class UIEventHooks : public engine::Behaviour {
public:
    static UIEventHooks* current;

    UIDelegate onHoverOver, onHoverOut, onPress, onRelease, onSelect, onDeselect, onClick, onDoubleClick, onDragStart,
        onDrag, onDragEnd, onDragOver, onDragOut, onDrop;
    engine::Vector2 lastDelta;
    engine::Ref<engine::GameObject> lastObject;

    // The list of that name ("onClick", ...), or null.
    UIDelegate* List(std::string_view name);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    void Run(UIDelegate& list);
};

}  // namespace toolkit
