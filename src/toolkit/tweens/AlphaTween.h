#pragma once
// Fades the alpha of a widget, or else a panel, of the same object from
// `from` to `to` by the tweener's factor.

#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class AlphaTween : public UITweener {
public:
    float from = 1, to = 1;
    static void DeclareFields(engine::Fields<AlphaTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
