/*
 * Gathers widgets and merges their geometry, in world space, into batches ordered by depth and
 * split by material and texture. Changes to the clipping or the widget set mark the panel dirty;
 * LateFrame then calls Refresh, which updates anchors, refills changed widgets, looks for moved
 * ones and rebuilds the batches if needed. Enabled panels share one static list in depth order,
 * which alpha changes walk to reach the panels below. mWidgets and mPlaced run in parallel: an
 * index must mean the same widget in both.
 */
#include "toolkit/layout/UIPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {
std::vector<UIPanel*>& Panels() {
    static std::vector<UIPanel*> panels;
    return panels;
}
}  // namespace

UIPanel::UIPanel() = default;
UIPanel::~UIPanel() {
    // The list holds raw pointers, so an entry still present at destruction would dangle.
    auto& l = Panels();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<UIPanel*>& UIPanel::list() { return Panels(); }

void UIPanel::SetDepth(int d) {
    if (d == mDepth) return;
    mDepth = d;
    auto& l = Panels();
    // Stable, so panels of equal depth keep their present order.
    std::stable_sort(l.begin(), l.end(), [](UIPanel* a, UIPanel* b) { return a->mDepth < b->mDepth; });
    SetDirty();
}

void UIPanel::SetAlpha(float a) {
    // Clamping precedes the comparison: setting 1.5 on a panel already at 1 refills nothing.
    a = std::clamp(a, 0.0f, 1.0f);
    if (a == mAlpha) return;
    mAlpha = a;
    MarkWidgetsChanged();
}

float UIPanel::finalAlpha() const {
    engine::GameObject* parent = GetGameObject() ? GetGameObject()->GetParentObject() : nullptr;
    engine::Ref<UIPanel> above = parent ? parent->GetComponentInParent<UIPanel>() : nullptr;
    // Alphas multiply up the chain: 0.5 here under a panel at 0.5 gives 0.25.
    return mAlpha * (above ? above->finalAlpha() : 1.0f);
}

void UIPanel::MarkWidgetsChanged() {
    // Child panels inherit this alpha: their widgets refill too.
    for (UIPanel* p : Panels()) {
        if (p == this || p->GetTransform()->IsChildOf(GetTransform()))
            for (auto& w : p->mWidgets)
                if (w) w->MarkAsChanged();
    }
    SetDirty();
}

void UIPanel::SetClipping(Clipping c) {
    if (c == mClipping) return;
    mClipping = c;
    SetDirty();
}

void UIPanel::SetBaseClipRegion(Vector4 r) {
    if (r == mClipRange) return;
    mClipRange = r;
    SetDirty();
}

void UIPanel::SetClipSoftness(Vector2 s) {
    mClipSoftness = s;
    SetDirty();
}

void UIPanel::SetClipOffset(Vector2 o) {
    if (o == mClipOffset) return;
    mClipOffset = o;
    SetDirty();
    // Raised after the offset is stored, so a handler reads the new region; setting the same
    // offset again from the handler returns early and cannot loop.
    if (onClipMove) onClipMove(*this);
}

// This method and worldCorners call each other, but in opposite cases: this one needs the corners
// only without clipping, that one needs the region only with it. A base region of (0, 0, 300, 200)
// with an offset of (50, 0) gives (50, 0, 300, 200).
Vector4 UIPanel::finalClipRegion() const {
    if (mClipping != Clipping::None)
        return {mClipRange.x + mClipOffset.x, mClipRange.y + mClipOffset.y, mClipRange.z, mClipRange.w};
    // Without clipping the panel covers the view of the camera that draws it.
    const auto c = worldCorners();
    Vector3 a = GetTransform()->InverseTransformPoint(c[0]), b = GetTransform()->InverseTransformPoint(c[2]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, b.x - a.x, b.y - a.y};
}

std::array<Vector3, 4> UIPanel::worldCorners() const {
    const engine::Transform* t = GetTransform();
    if (mClipping != Clipping::None) {
        const Vector4 r = finalClipRegion();
        // The region holds a centre and a size, so a centre x of 0 and a width of 300 give edges
        // at -150 and 150. The corners run bottom left, top left, top right, bottom right; callers
        // use 0 and 2 as the opposite pair.
        const float x0 = r.x - r.z / 2, x1 = r.x + r.z / 2, y0 = r.y - r.w / 2, y1 = r.y + r.w / 2;
        return {t->TransformPoint({x0, y0, 0}), t->TransformPoint({x0, y1, 0}), t->TransformPoint({x1, y1, 0}),
                t->TransformPoint({x1, y0, 0})};
    }
    engine::Ref<engine::Camera> cam = UIKit::FindCameraForLayer(GetGameObject()->GetLayer());
    if (!cam) {
        // With no camera for the layer, the view counts as a huge square around the world origin.
        const float big = 1e6f;
        return {Vector3(-big, -big, 0), Vector3(-big, big, 0), Vector3(big, big, 0), Vector3(big, -big, 0)};
    }
    // The view's corners are taken at the panel's own depth, since a perspective view widens with
    // distance.
    const float z = cam->WorldToViewportPoint(t->GetPosition()).z;
    return {cam->ViewportToWorldPoint({0, 0, z}), cam->ViewportToWorldPoint({0, 1, z}),
            cam->ViewportToWorldPoint({1, 1, z}), cam->ViewportToWorldPoint({1, 0, z})};
}

Vector2 UIPanel::GetViewSize() const {
    const Vector4 r = finalClipRegion();
    return {r.z, r.w};
}

bool UIPanel::IsVisible(Vector3 worldPos) const {
    if (mClipping == Clipping::None) return true;
    const Vector4 r = finalClipRegion();
    const Vector3 p = GetTransform()->InverseTransformPoint(worldPos);
    // A point exactly on the edge counts as inside, whereas the widget overload needs a real
    // overlap.
    return std::fabs(p.x - r.x) <= r.z / 2 && std::fabs(p.y - r.y) <= r.w / 2;
}

bool UIPanel::IsVisible(const UIWidget& w) const {
    if (mClipping == Clipping::None) return true;
    const Vector4 r = finalClipRegion();
    // The bounds start inverted so that the first corner replaces them. A rotated widget is judged
    // by its upright box in panel space, so it can count as visible when only that box reaches the
    // region.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // The widget's own corners through one widget-to-panel map.
    const engine::Matrix3x4 toPanel = GetTransform()->worldToLocalMatrix() * w.GetTransform()->localToWorldMatrix();
    for (const Vector3& c : w.localCorners()) {
        const Vector3 p = toPanel.MultiplyPoint(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return x1 > r.x - r.z / 2 && x0 < r.x + r.z / 2 && y1 > r.y - r.w / 2 && y0 < r.y + r.w / 2;
}

void UIPanel::AddWidget(UIWidget* w) {
    w->mPanel = this;
    mWidgets.emplace_back(w);
    // An empty placement keeps mPlaced as long as mWidgets; Refresh fills it in.
    mPlaced.push_back({});
    w->MarkAsChanged();
    SetDirty();
}

void UIPanel::RemoveWidget(UIWidget* w) {
    for (size_t i = 0; i < mWidgets.size(); ++i) {
        if (mWidgets[i].raw() != w) continue;
        mWidgets.erase(mWidgets.begin() + static_cast<long>(i));
        mPlaced.erase(mPlaced.begin() + static_cast<long>(i));
        SetDirty();
        break;
    }
    // The back pointer is cleared only while it still names this panel, so a widget that has
    // already joined another keeps its new owner.
    if (w->mPanel == this) w->mPanel = nullptr;
}

bool UIPanel::Refresh() {
    // Anchors come first because OnAnchor may change the clip region, which the rebuild uses to
    // test visibility.
    if (isAnchored()) UpdateAnchors();
    // The alpha of the panels above is a walk up the tree: once per pass.
    float alpha = -1;
    for (size_t i = 0; i < mWidgets.size(); ++i) {
        UIWidget* w = mWidgets[i].get();
        if (!w) continue;
        // Done before the change and placement checks, so a size or position set by the anchors is
        // picked up in the same pass.
        if (w->isAnchored()) w->UpdateAnchors();
        if (w->mChanged) {
            if (w->mPanel != this) {
                w->UpdateGeometry();
            } else {
                // Alphas are clamped to 0..1, so a negative value can only mean that it has not
                // been computed yet in this pass.
                if (alpha < 0) alpha = finalAlpha();
                w->Refill(alpha);
            }
            mRebuild = true;
        }
        const engine::Transform* t = w->GetTransform();
        Placed& was = mPlaced[i];
        // Only a placement computed anew can differ; one set to the same
        // values again does not rebuild.
        const uint64_t stamp = t->worldStamp();
        if (stamp == was.stamp) continue;
        was.stamp = stamp;
        Placed now{t->GetPosition(), t->GetLossyScale(), t->GetRotation(), stamp};
        if (!(now.pos == was.pos) || !(now.scale == was.scale) || !(now.rot == was.rot)) {
            was = now;
            mRebuild = true;
        }
    }
    if (!mRebuild) return false;
    // Cleared before the rebuild, so a change flagged during it is kept for the next pass.
    mRebuild = false;
    RebuildDrawCalls();
    ++mRebuildCount;
    return true;
}

void UIPanel::RebuildDrawCalls() {
    // Runs every frame while a list scrolls: the order and the batches'
    // geometry reuse the buffers of the last rebuild.
    mOrder.clear();
    for (auto& w : mWidgets) {
        if (!w) continue;
        // Reset for each live widget, so one that is left out below does not keep an index into
        // the old batches.
        w->mDrawCall = -1;
        w->mIsVisible = IsVisible(*w);
        if (w->mIsVisible && w->IsActiveAndEnabled() && w->geometry().hasVertices())
            mOrder.push_back({w->depth(), static_cast<uint32_t>(mOrder.size()), w.get()});
    }
    // By depth, equal depths in widget order (a stable sort without its
    // temporary buffer).
    std::sort(mOrder.begin(), mOrder.end(), [](const Ordered& a, const Ordered& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
    });
    // Batches beyond this rebuild's count go to the spares with their buffers.
    for (UIBatch& b : mDrawCalls) {
        b.material = nullptr;
        b.texture = nullptr;
        mSpareBatches.push_back(std::move(b));
    }
    mDrawCalls.clear();
    const bool clip = hasClipping();
    // The clip box is stored as two opposite world corners, the same for each batch of this
    // rebuild.
    Vector3 cmin, cmax;
    if (clip) {
        auto c = worldCorners();
        cmin = c[0];
        cmax = c[2];
    }
    for (const Ordered& o : mOrder) {
        UIWidget* w = o.widget;
        UIMaterial* m = w->material();
        PixelTexture* tex = w->mainTexture();
        // Only neighbours in depth order are merged, as joining others would change what draws on
        // top. Textures A, A, B, A with one material give three batches, not two.
        if (mDrawCalls.empty() || mDrawCalls.back().material.get() != m || mDrawCalls.back().texture.get() != tex) {
            UIBatch b;
            if (!mSpareBatches.empty()) {
                // Only the geometry is taken over from a spare; the other fields start fresh.
                b.geometry = std::move(mSpareBatches.back().geometry);
                b.geometry.Clear();
                mSpareBatches.pop_back();
            }
            b.material = engine::Ref<UIMaterial>(m);
            b.texture = engine::Ref<PixelTexture>(tex);
            b.panel = this;
            b.depthStart = w->depth();
            // The size is read before the batch is added, so it equals the batch's index: from
            // queue 3000, the third batch gets 3002.
            b.renderQueue = mStartingRenderQueue + static_cast<int>(mDrawCalls.size());
            b.clipped = clip;
            b.clipMin = cmin;
            b.clipMax = cmax;
            b.clipSoftness = mClipSoftness;
            mDrawCalls.push_back(std::move(b));
        }
        // Fetched after the push_back, which may move the vector's storage and leave an earlier
        // reference dangling.
        UIBatch& b = mDrawCalls.back();
        w->mDrawCall = static_cast<int>(mDrawCalls.size()) - 1;
        // Depths ascend in mOrder, so the latest widget's depth is the batch's highest.
        b.depthEnd = w->depth();
        ++b.widgetCount;
        const UIGeometry& g = w->geometry();
        // One placement per widget for all its vertices.
        const engine::Matrix3x4& place = w->GetTransform()->localToWorldMatrix();
        for (const Vector3& v : g.verts) b.geometry.verts.push_back(place.MultiplyPoint(v));
        // Appended in the same widget order as the vertices, to keep the arrays matched.
        b.geometry.uvs.insert(b.geometry.uvs.end(), g.uvs.begin(), g.uvs.end());
        b.geometry.cols.insert(b.geometry.cols.end(), g.cols.begin(), g.cols.end());
    }
    mOrder.clear();  // no widget pointers kept past the rebuild
}

void UIPanel::OnEnable() {
    auto& l = Panels();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    // The panel was appended last, so it sorts behind enabled panels of equal depth.
    std::stable_sort(l.begin(), l.end(), [](UIPanel* a, UIPanel* b) { return a->mDepth < b->mDepth; });
    // Widgets that woke before their panel join it now.
    for (auto& w : GetGameObject()->GetComponentsInChildren<UIWidget>()) w->CreatePanel();
    SetDirty();
}

void UIPanel::OnDisable() {
    auto& l = Panels();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // Walks a copy, because RemoveFromPanel may erase entries from mWidgets during the loop.
    for (auto& w : std::vector<engine::Ref<UIWidget>>(mWidgets))
        if (w) w->RemoveFromPanel();
    mDrawCalls.clear();
    mSpareBatches.clear();
}

void UIPanel::LateFrame() { Refresh(); }

void UIPanel::SetStartingRenderQueue(int q) {
    if (q == mStartingRenderQueue) return;
    mStartingRenderQueue = q;
    // The queue does not affect the geometry, so existing batches are renumbered in place without
    // a rebuild.
    for (size_t i = 0; i < mDrawCalls.size(); ++i) mDrawCalls[i].renderQueue = q + static_cast<int>(i);
}

void UIPanel::NotifyRendered() {
    if (UIWidget::RenderWatchers() == 0) return;
    // Handlers may add or remove widgets: walk a snapshot by index.
    for (size_t i = 0; i < mWidgets.size(); ++i) {
        // Copying the Ref keeps w usable if a handler makes mWidgets reallocate.
        engine::Ref<UIWidget> w = mWidgets[i];
        if (w && w->drawCall()) w->RaiseRendered();
    }
}

void UIPanel::OnAnchor(float left, float bottom, float right, float top) {
    const Vector3 p = GetTransform()->GetLocalPosition();
    // Subtracting the local position makes the centre relative to the panel: edges at 100 and 500
    // with the panel at x 50 give a centre of 250 and a width of 400.
    SetBaseClipRegion({(left + right) / 2 - p.x, (bottom + top) / 2 - p.y, right - left, top - bottom});
}

void UIPanel::DeclareFields(engine::Fields<UIPanel>& f) {
    // Each field is paired with its setter, so values written this way get the same clamping,
    // sorting and dirty marking as calls from code.
    f.Field("depth", &UIPanel::mDepth, &UIPanel::SetDepth)
        .Field("startingRenderQueue", &UIPanel::mStartingRenderQueue, &UIPanel::SetStartingRenderQueue)
        .Field("alpha", &UIPanel::mAlpha, &UIPanel::SetAlpha)
        .Range(0, 1)
        .Field("clipping", &UIPanel::mClipping, &UIPanel::SetClipping)
        .Field("baseClipRegion", &UIPanel::mClipRange, &UIPanel::SetBaseClipRegion)
        .Field("clipSoftness", &UIPanel::mClipSoftness, &UIPanel::SetClipSoftness)
        .Field("clipOffset", &UIPanel::mClipOffset, &UIPanel::SetClipOffset);
}

}  // namespace toolkit
