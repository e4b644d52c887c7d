#pragma once
// One draw call: consecutive widgets of a panel (by depth) that share a
// material and texture, their geometry merged in world space, with the
// panel's clip rectangle for the compositor. Its render queue places 3D
// content drawn among the widgets (effects hosted in a view).

#include "engine/Vector2.h"
#include "engine/Vector4.h"
#include "toolkit/render/UIGeometry.h"
#include "toolkit/render/UIMaterial.h"

namespace toolkit {

class UIPanel;

struct UIBatch {
    engine::Ref<UIMaterial> material;
    engine::Ref<PixelTexture> texture;
    UIPanel* panel = nullptr;
    int depthStart = 0;
    int depthEnd = 0;
    int widgetCount = 0;
    int renderQueue = 3000;
    UIGeometry geometry;  // world space
    bool clipped = false;
    // World-space clip corners (bottom-left, top-right) and softness in pixels.
    engine::Vector3 clipMin, clipMax;
    engine::Vector2 clipSoftness;
};

}  // namespace toolkit
