#include "toolkit/input/UIDropContainer.h"

namespace toolkit {

void UIDropContainer::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    reparentTarget = static_cast<const UIDropContainer&>(source).reparentTarget;
}

}  // namespace toolkit
