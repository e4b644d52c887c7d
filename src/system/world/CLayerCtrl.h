#pragma once
// Keeps its object and every descendant on layerShow, once after each enable
// and once after each return from layerHide; a move to any third layer in
// between is left alone. With `once` it acts on a single frame.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class CLayerCtrl : public engine::SwitchableComponent {
public:
    int layerShow = 0;
    int layerHide = 0;
    bool once = false;
    int mLastLayer = -1;

    static void DeclareFields(engine::Fields<CLayerCtrl>& f);

protected:
    void OnEnable() override { mLastLayer = -1; }
    void LateFrame() override;
};
