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
    void GetLocalRect(float* x0, float* y0, float* x1, float* y1) const { GetLocalRect(widget(), x0, y0, x1, y1); }
    // The same, for a caller that holds widget() already.
    void GetLocalRect(const UIWidget* w, float* x0, float* y0, float* x1, float* y1) const {
        if (w && autoResize) {
            const engine::Vector2 o = w->pivotOffset();
            const float wd = static_cast<float>(w->width()), ht = static_cast<float>(w->height());
            *x0 = -o.x * wd, *y0 = -o.y * ht, *x1 = *x0 + wd, *y1 = *y0 + ht;
            return;
        }
        *x0 = center.x - size.x / 2, *x1 = center.x + size.x / 2;
        *y0 = center.y - size.y / 2, *y1 = center.y + size.y / 2;
    }
    // Hit tests ask for it for every box: the look-up runs only once it is gone.
    UIWidget* widget() const {
        if (UIWidget* w = mWidget.get()) return w;
        return FindWidget();
    }
    // Depth for ordering hits: the widget's, else 0.
    int depth() const;
    // The hit test's note of where its placement sits in the world cache.
    UIWorldCache::Handle& placementHandle() const { return mPlacement; }

    static void DeclareFields(engine::Fields<UIHitBox>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UIWidget* FindWidget() const;
    // The object's widget, looked up again only once it is gone (hit tests
    // ask for it for every box).
    mutable engine::Ref<UIWidget> mWidget;
    mutable UIWorldCache::Handle mPlacement;
};

}  // namespace toolkit
