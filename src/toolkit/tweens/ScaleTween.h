#pragma once
// Scales its object from `from` to `to` (local scale) by the tweener's factor.

#include "engine/Vector3.h"
#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class ScaleTween : public UITweener {
public:
    engine::Vector3 from{1, 1, 1}, to{1, 1, 1};
    static void DeclareFields(engine::Fields<ScaleTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
