#pragma once
// What the UI camera's hit test sees: a rectangle on the object's plane.
// With autoResize (the default) it is the widget's own rectangle, so it
// follows the widget when it is resized.

#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "toolkit/input/UIWorldCache.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIHitBox : public engine::SwitchableComponent {
public:
    static const std::vector<UIHitBox*>& list();

    bool autoResize = true;
    engine::Vector2 center;
    engine::Vector2 size{100, 100};

    // Local-space rectangle (x0, y0, x1, y1 in a Vector4 layout).
    void GetLocalRect(float* x0, float* y0, float* x1, float* y1) const;
    UIWidget* widget() const;
    // Depth for ordering hits: the widget's, else 0.
    int depth() const;
    // The hit test's note of where its placement sits in the world cache.
    UIWorldCache::Handle& placementHandle() const { return mPlacement; }

    static void DeclareFields(engine::Fields<UIHitBox>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The object's widget, looked up again only once it is gone (hit tests
    // ask for it for every box).
    mutable engine::Ref<UIWidget> mWidget;
    mutable UIWorldCache::Handle mPlacement;
};

}  // namespace toolkit
