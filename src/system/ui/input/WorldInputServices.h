#pragma once
// What the map press and the joystick need of the world view above them:
// the single-touch input, the local player's avatar and its movement, the
// walk-grid reachability test and the ray cast against the map's layer.
// The start-up implements it with the world's classes.

#include <cstdint>
#include <functional>

#include "engine/Ray.h"
#include "engine/Vector3.h"
#include "engine/RaycastHit.h"
#include "engine/Service.h"

class WorldInputServices : public engine::Service<WorldInputServices> {
public:
    static constexpr const char* kServiceName = "WorldInputServices";

    // A single touch began / ended this frame (InputMotion).
    virtual bool DeviceInputDown(int index) = 0;
    virtual bool DeviceInputUp(int index) = 0;
    // The first touch's screen position (z 0); zero without a touch.
    virtual engine::Vector3 DeviceInputPosition() = 0;

    // False while there is no local player's avatar; else its world
    // position and whether its movement has stopped.
    virtual bool GetMyselfAvatar(engine::Vector3* position, bool* moveStopped) = 0;
    // Runs fn once when the local player's current move completes (chained
    // onto its move-completion callback); 0 when there is no avatar.
    virtual uint64_t ChainMyselfMoveComplete(std::function<void()> fn) = 0;
    // Takes back a handler that has not run yet.
    virtual void CancelMyselfMoveComplete(uint64_t id) = 0;

    // The walk-grid test of a step from start to end.
    virtual bool IsCanMovePoint(engine::Vector3 start, engine::Vector3 end) = 0;
    // A ray against the colliders of the layers in mask.
    virtual bool Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) = 0;
};
