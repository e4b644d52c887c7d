#pragma once
// A value from 0 to 1 shown by a foreground widget: a filled sprite's fill
// amount, or else the widget's width (or height) as a share of the
// background's. Optional steps snap the value.

#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIProgressBar : public engine::SwitchableComponent {
public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    static UIProgressBar* current;

    engine::Ref<UIWidget> foregroundWidget;
    engine::Ref<UIWidget> backgroundWidget;
    FillDirection fillDirection = FillDirection::LeftToRight;
    int numberOfSteps = 0;  // 0 or 1: continuous
    UIDelegate onChange;

    float value() const;
    void SetValue(float v);
    bool isHorizontal() const {
        return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    }
    bool isInverted() const {
        return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
    }
    // Shows the value on the foreground.
    virtual void ForceUpdate();
    // Value under a world point, along the background's (or foreground's) extent.
    float ScreenToValue(engine::Vector3 world) const;

    static void DeclareFields(engine::Fields<UIProgressBar>& f);

protected:
    void Start() override { ForceUpdate(); }
    float mValue = 1;
};

}  // namespace toolkit
