#pragma once
// Changes the height of a widget of the same object from `from` to `to` by
// the tweener's factor.

#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class HeightTween : public UITweener {
public:
    int from = 100, to = 100;
    static void DeclareFields(engine::Fields<HeightTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
