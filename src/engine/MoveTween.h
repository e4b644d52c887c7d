#pragma once
// Moves an object to a world position at a given speed, on a straight line
// or along a smooth path through points, after an optional delay, with
// linear easing. The duration is the way's length over the speed, measured
// when the move begins (after the delay). Each frame of the move calls
// onUpdate with the tween's own settings (a caller may copy and change them
// to start a new move), and arrival calls onComplete; then the tween goes.

#include <functional>
#include <optional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

namespace engine {

class GameObject;

struct MoveTweenSettings {
    enum class Ease { Linear };
    Vector3 position;  // world target
    float speed = 1;   // world units per second
    // When not empty: the way is a curve through these points (the first is
    // where the move begins, the last should be `position`).
    std::vector<Vector3> path;
    float delay = 0;  // seconds of scaled time before the move begins
    Ease easing = Ease::Linear;
    // The object faces this world point while it moves.
    std::optional<Vector3> lookTarget;
    std::function<void(MoveTweenSettings&)> onUpdate;
    std::function<void()> onComplete;
};

class MoveTween : public SwitchableComponent {
public:
    // Starts a move of `go` (a new component; other tweens keep running).
    static Ref<MoveTween> Begin(GameObject& go, MoveTweenSettings settings);
    // Stops and removes every move tween of the object; none of them calls
    // a reaction after this.
    static void StopAll(GameObject& go);
    static int CountOn(const GameObject& go);

    const MoveTweenSettings& GetSettings() const { return m_settings; }
    bool IsMoving() const { return m_moving; }
    // Seconds the move takes (known once it began).
    float GetDuration() const { return m_duration; }
    bool IsStopped() const { return m_stopped; }

    // A point of the smooth path through `points` at u in [0, 1].
    static Vector3 PathPoint(const std::vector<Vector3>& points, float u);
    static float PathLength(const std::vector<Vector3>& points);

private:
    void Update() override;
    void BeginMove();
    void Place(float u);

    MoveTweenSettings m_settings;
    Vector3 m_from;
    float m_elapsed = 0;
    float m_duration = 0;
    bool m_moving = false;
    bool m_stopped = false;
};

}  // namespace engine
