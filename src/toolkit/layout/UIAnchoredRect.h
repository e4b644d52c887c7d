#pragma once
// Base of widgets and panels: a rectangle with four world corners that can
// be anchored to other rectangles. Each edge follows a target: a relative
// place on the target's side (0 = its left/bottom, 1 = its right/top) plus
// an absolute offset in pixels.

#include <array>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace toolkit {

class UIAnchoredRect : public engine::Behaviour {
public:
    struct AnchorPoint {
        engine::Ref<engine::Transform> target;
        float relative = 0;
        float absolute = 0;
        void Set(engine::Transform* t, float rel, float abs) {
            target = engine::Ref<engine::Transform>(t);
            relative = rel;
            absolute = abs;
        }
    };

    AnchorPoint leftAnchor, rightAnchor, bottomAnchor, topAnchor;

    // Every edge to the target's matching edge plus the offsets.
    void SetAnchor(engine::Transform* target, float left, float bottom, float right, float top);
    void ClearAnchors();
    bool isAnchored() const;
    // Applies the anchors now (the panel calls it every frame for anchored rects).
    void UpdateAnchors();

    // Bottom-left, top-left, top-right, bottom-right.
    virtual std::array<engine::Vector3, 4> worldCorners() const = 0;
    // Left, top, right, bottom side midpoints, in relativeTo's local space
    // (world when null).
    std::array<engine::Vector3, 4> GetSides(const engine::Transform* relativeTo) const;
    virtual float finalAlpha() const = 0;

    void CopyFrom(const engine::Component& source) override;

protected:
    // Receives the anchored edges in the parent's local space.
    virtual void OnAnchor(float left, float bottom, float right, float top) = 0;
};

}  // namespace toolkit
