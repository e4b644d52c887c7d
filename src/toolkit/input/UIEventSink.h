#pragma once
// Callbacks for the UI camera's messages on one object, for code that is
// not a component of it: UIEventSink::Get(go)->onClick = ...

#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace toolkit {

class UIEventSink : public engine::Component {
public:
    using Void = std::function<void(engine::GameObject*)>;
    using Bool = std::function<void(engine::GameObject*, bool)>;
    using Vec = std::function<void(engine::GameObject*, engine::Vector2)>;
    using Obj = std::function<void(engine::GameObject*, engine::GameObject*)>;

    Void onClick, onDoubleClick, onDragStart, onDragEnd;
    Bool onHover, onPress, onSelect;
    Vec onDrag;
    Obj onDrop, onDragOver, onDragOut;

    static engine::Ref<UIEventSink> Get(engine::GameObject* go);
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};

}  // namespace toolkit
