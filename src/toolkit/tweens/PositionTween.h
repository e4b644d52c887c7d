#pragma once
// Moves its object from `from` to `to` (local position, or world position
// with worldSpace) by the tweener's factor.

#include "engine/Vector3.h"
#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class PositionTween : public UITweener {
public:
    engine::Vector3 from, to;
    bool worldSpace = false;
    static void DeclareFields(engine::Fields<PositionTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
