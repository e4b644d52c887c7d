#pragma once
// The names of the mouse messages an object with a collider receives
// (ReceiveMessage): the button went down over it, and the pointer moved
// while the button held. Named once here so a misspelt name fails to
// compile.

#include <string_view>

namespace engine {

struct MouseMessage {
    static constexpr std::string_view Down = "OnMouseDown";
    static constexpr std::string_view Drag = "OnMouseDrag";
};

}  // namespace engine
