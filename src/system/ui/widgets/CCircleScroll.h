#pragma once
// Turns its object about the view axis as a vertical scroll view moves: one
// full turn per viewHeight of scrolling.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/layout/UIScrollView.h"

class CCircleScroll : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CCircleScroll>& f);

    engine::Ref<toolkit::UIScrollView> mScrollView;
    float viewHeight = 1200;
    engine::Ref<engine::Transform> ct;
    engine::Ref<engine::Transform> st;
    engine::Vector3 q;

protected:
    void Start() override;
    void Update() override;

private:
    bool mLoggedHeight = false;
};
