#pragma once
// Tints a widget of the same object from `from` to `to` by the tweener's
// factor.

#include "engine/Color.h"
#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class ColorTween : public UITweener {
public:
    engine::Color from = engine::Color::white(), to = engine::Color::white();
    static void DeclareFields(engine::Fields<ColorTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
