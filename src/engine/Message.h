#pragma once
// Messages by name: a sender names the message and passes one argument; every
// component of the object may answer it (ReceiveMessage). Used where a sender
// must not know the receivers' types (UI input delivery, tween finish calls).

#include <string>
#include <variant>

#include "engine/Object.h"
#include "engine/Vector2.h"

namespace engine {

class GameObject;

using MessageArg = std::variant<std::monostate, bool, int, float, Vector2, std::string, Ref<GameObject>>;

}  // namespace engine
