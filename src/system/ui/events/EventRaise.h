#pragma once
// What the event components share: raising through the view manager's
// gateway (the object's own name as the view name), queueing a raw payload
// for HandleEvent, and the single-touch reading the press-position
// components take each frame.

#include <string>

#include "engine/GameObject.h"
#include "engine/Vector3.h"
#include "script/Value.h"

namespace uievents {

// Nothing for an empty id.
void Raise(const std::string& eventID, engine::GameObject* go, const std::string& targetKey);
// Queued as it is, whatever the id.
void Queue(const std::string& eventID, const script::Value& payload);
// A single touch (or, without touches, the left mouse button) began this frame.
bool DeviceInputDown(int index);
// That touch's screen position, z 0.
engine::Vector3 DeviceInputPosition(int index);

}  // namespace uievents
