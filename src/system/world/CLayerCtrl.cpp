/*
 * Compares the object's layer with the one remembered in mLastLayer, so the recursive change runs
 * on a transition and not on every frame.
 */
#include "system/world/CLayerCtrl.h"

#include "engine/ComponentFields.h"
#include "system/core/util/UtilGameObject.h"

void CLayerCtrl::DeclareFields(engine::Fields<CLayerCtrl>& f) {
    f.Field("layerShow", &CLayerCtrl::layerShow)
        .Range(0, 31)
        .Field("layerHide", &CLayerCtrl::layerHide)
        .Range(0, 31)
        .Field("once", &CLayerCtrl::once);
}

void CLayerCtrl::LateFrame() {
    const int layer = GetGameObject()->GetLayer();
    if (layer == layerHide) {
        mLastLayer = layer;
    } else if (mLastLayer != layerShow) {
        UtilGameObject::ChangeLayerRecursively(GetTransform(), layerShow);
        mLastLayer = layerShow;
    }
    // A frame spent on layerHide uses up the single run as well.
    if (once) {
        SetEnabled(false);
        once = false;
    }
}
