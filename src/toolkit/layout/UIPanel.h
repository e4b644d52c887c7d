#pragma once
// A panel owns the widgets below it (up to the next panel), clips them and
// batches their geometry into draw calls by depth and material. It rebuilds
// only when a widget changed, moved, or the set changed.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Quaternion.h"
#include "engine/Vector4.h"
#include "toolkit/layout/UIAnchoredRect.h"
#include "toolkit/render/UIBatch.h"

namespace toolkit {

class UIWidget;

class UIPanel : public UIAnchoredRect {
public:
    enum class Clipping { None, SoftClip, ConstrainButDontClip };

    UIPanel();
    ~UIPanel() override;

    // Enabled panels in depth order.
    static const std::vector<UIPanel*>& list();

    int depth() const { return mDepth; }
    void SetDepth(int d);
    float alpha() const { return mAlpha; }
    void SetAlpha(float a);
    float finalAlpha() const override;

    Clipping clipping() const { return mClipping; }
    void SetClipping(Clipping c);
    bool hasClipping() const { return mClipping == Clipping::SoftClip; }
    // Centre x, y and size x, y in local space, before the clip offset.
    engine::Vector4 baseClipRegion() const { return mClipRange; }
    void SetBaseClipRegion(engine::Vector4 r);
    engine::Vector2 clipSoftness() const { return mClipSoftness; }
    void SetClipSoftness(engine::Vector2 s);
    engine::Vector2 clipOffset() const { return mClipOffset; }
    // Moving the clip (scrolling) raises onClipMove.
    void SetClipOffset(engine::Vector2 o);
    std::function<void(UIPanel&)> onClipMove;
    // Base region moved by the clip offset; the whole view when not clipping.
    engine::Vector4 finalClipRegion() const;
    std::array<engine::Vector3, 4> worldCorners() const override;
    engine::Vector2 GetViewSize() const;
    bool IsVisible(const UIWidget& w) const;
    // A world point inside the clip region (always, without clipping).
    bool IsVisible(engine::Vector3 worldPos) const;

    void AddWidget(UIWidget* w);
    void RemoveWidget(UIWidget* w);
    const std::vector<engine::Ref<UIWidget>>& widgets() const { return mWidgets; }
    void SetDirty() { mRebuild = true; }
    // Refills changed widgets and rebuilds the draw calls when anything
    // changed; true when it rebuilt. LateFrame calls it.
    bool Refresh();
    const std::vector<UIBatch>& drawCalls() const { return mDrawCalls; }
    int rebuildCount() const { return mRebuildCount; }
    // Draw call i of the panel draws at this queue plus i.
    int startingRenderQueue() const { return mStartingRenderQueue; }
    void SetStartingRenderQueue(int q);
    // A camera drew this panel: the widgets that watch their draw call hear it.
    void NotifyRendered();

    static void DeclareFields(engine::Fields<UIPanel>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateFrame() override;
    void OnAnchor(float left, float bottom, float right, float top) override;

private:
    struct Placed {
        engine::Vector3 pos, scale;
        engine::Quaternion rot;
        uint64_t stamp = 0;  // the world stamp these values were read at
    };
    struct Ordered {
        int depth;
        uint32_t index;
        UIWidget* widget;
    };
    void RebuildDrawCalls();
    void MarkWidgetsChanged();

    int mDepth = 0;
    int mStartingRenderQueue = 3000;
    float mAlpha = 1;
    Clipping mClipping = Clipping::None;
    engine::Vector4 mClipRange{0, 0, 300, 200};
    engine::Vector2 mClipSoftness{4, 4};
    engine::Vector2 mClipOffset;
    std::vector<engine::Ref<UIWidget>> mWidgets;
    std::vector<Placed> mPlaced;
    std::vector<UIBatch> mDrawCalls;
    // Scratch kept between rebuilds so a rebuild allocates nothing once warm.
    std::vector<Ordered> mOrder;
    std::vector<UIBatch> mSpareBatches;
    bool mRebuild = true;
    int mRebuildCount = 0;
};

}  // namespace toolkit
