/*
 * Keeps a widget's size, pivot, depth and colour, and the geometry it fills for the panel above
 * it. Setters ignore equal values; a real change sets mChanged, marks the panel dirty, or both,
 * and Refill later clears the flag and calls OnFill. CreatePanel and RemoveFromPanel tie panel
 * membership to enabling, disabling and destruction. Render handlers are counted across all
 * widgets through one shared counter.
 */
#include "toolkit/widgets/UIWidget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/FloatMath.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/WidgetPressServices.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;

namespace {
// Counts widgets, not handlers: it moves only when a widget's handler list becomes non-empty or
// empty again.
int g_renderWatchers = 0;
}

UIWidget::UIWidget() = default;
UIWidget::~UIWidget() {
    // OnDestroy empties the list, so a widget that went through it is not counted down twice.
    if (!mRenderHandlers.empty()) --g_renderWatchers;
}

Vector2 UIWidget::PivotOffset(Pivot p) {
    switch (p) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5f, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1, 0.5f};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5f, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

void UIWidget::SetWidth(int w) { SetDimensions(w, mHeight); }
void UIWidget::SetHeight(int h) { SetDimensions(mWidth, h); }

void UIWidget::SetDimensions(int w, int h) {
    // Sizes below 2 are raised, so 0x50 becomes 2x50. This precedes the comparison, so repeating a
    // too small size counts as no change.
    w = std::max(w, 2);
    h = std::max(h, 2);
    if (w == mWidth && h == mHeight) return;
    mWidth = w;
    mHeight = h;
    MarkAsChanged();
}

void UIWidget::SetPivot(Pivot p) {
    if (p == mPivot) return;
    // Corner 0 is the bottom left. For a 100x50 widget going from Center to BottomLeft it moves
    // from (-50, -25) to (0, 0) locally, so without scale or rotation the position shifts by (-50,
    // -25) and the corners stay put.
    const Vector3 before = GetTransform()->TransformPoint(localCorners()[0]);
    mPivot = p;
    const Vector3 after = GetTransform()->TransformPoint(localCorners()[0]);
    GetTransform()->SetPosition(GetTransform()->GetPosition() + (before - after));
    MarkAsChanged();
}

void UIWidget::SetDepth(int d) {
    if (d == mDepth) return;
    mDepth = d;
    // Depth does not alter the vertices, so mChanged stays as it is and no refill is asked for.
    if (mPanel) mPanel->SetDirty();
}

// A step of panel depth is worth 1000: panel depth 3 and widget depth 25 give 3025. A widget depth
// of 1000 or more reaches into the next panel's range.
int UIWidget::raycastDepth() const {
    // Widgets at the top (an emoji layer's INT_MAX) stay on top under any
    // panel instead of wrapping round to the bottom.
    const int64_t d = (mPanel ? int64_t{mPanel->depth()} * 1000 : 0) + mDepth;
    return static_cast<int>(std::clamp<int64_t>(d, INT_MIN, INT_MAX));
}

void UIWidget::SetColor(engine::Color c) {
    if (c == mColor) return;
    // SetAlpha passes through here too, so every step of a fade replaces the remembered colour.
    mColorLast = mColor;
    mColor = c;
    MarkAsChanged();
}

void UIWidget::SetAlpha(float a) {
    engine::Color c = mColor;
    c.a = a;
    SetColor(c);
}

float UIWidget::finalAlpha() const { return mColor.a * (mPanel ? mPanel->finalAlpha() : 1.0f); }

engine::Vector4 UIWidget::drawingDimensions() const {
    const Vector2 o = pivotOffset();
    const float x0 = -o.x * mWidth, y0 = -o.y * mHeight;
    return {x0, y0, x0 + mWidth, y0 + mHeight};
}

// The order is bottom left, top left, top right, bottom right. SetPivot relies on the corner at
// index 0.
std::array<Vector3, 4> UIWidget::localCorners() const {
    const Vector2 o = pivotOffset();
    const float x0 = -o.x * mWidth, y0 = -o.y * mHeight, x1 = x0 + mWidth, y1 = y0 + mHeight;
    return {Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
    auto c = localCorners();
    for (auto& v : c) v = GetTransform()->TransformPoint(v);
    return c;
}

UIPanel* UIWidget::CreatePanel() {
    UIPanel* found = nullptr;
    // An inactive or disabled widget looks for no panel, so the code below takes it out of its
    // current one.
    if (IsActiveAndEnabled()) {
        engine::Ref<UIPanel> p = GetGameObject()->GetComponentInParent<UIPanel>();
        found = p.get();
    }
    // With the same panel nothing is registered again, so the call from Start after OnEnable
    // normally changes nothing.
    if (found != mPanel) {
        RemoveFromPanel();
        if (found) found->AddWidget(this);
    }
    return mPanel;
}

void UIWidget::RemoveFromPanel() {
    if (mPanel) mPanel->RemoveWidget(this);
    mPanel = nullptr;
    // The index refers to the old panel's draw calls and means nothing without that panel.
    mDrawCall = -1;
}

const UIBatch* UIWidget::drawCall() const {
    // The result points into the panel's own vector, so use it before the draw calls are rebuilt.
    if (!mPanel || mDrawCall < 0) return nullptr;
    const std::vector<UIBatch>& calls = mPanel->drawCalls();
    return static_cast<size_t>(mDrawCall) < calls.size() ? &calls[static_cast<size_t>(mDrawCall)] : nullptr;
}

int UIWidget::AddRenderHandler(RenderHandler handler) {
    // Ids start at 1, which leaves 0 to say that an empty handler was refused.
    if (!handler) return 0;
    if (mRenderHandlers.empty()) ++g_renderWatchers;
    const int id = ++mNextRenderHandler;
    mRenderHandlers.emplace_back(id, std::move(handler));
    return id;
}

bool UIWidget::RemoveRenderHandler(int id) {
    for (size_t i = 0; i < mRenderHandlers.size(); ++i) {
        if (mRenderHandlers[i].first != id) continue;
        mRenderHandlers.erase(mRenderHandlers.begin() + static_cast<long>(i));
        if (mRenderHandlers.empty()) --g_renderWatchers;
        return true;
    }
    return false;
}

int UIWidget::RenderWatchers() { return g_renderWatchers; }

void UIWidget::RaiseRendered() {
    if (mRenderHandlers.empty()) return;
    // A handler may add or remove handlers.
    const auto handlers = mRenderHandlers;
    // The loop runs over the copy, so a handler removed during this round is still called once,
    // and one added waits for the next.
    for (const auto& h : handlers) h.second(*this);
}

void UIWidget::SetMaterial(engine::Ref<UIMaterial> m) {
    if (m == mMaterial) return;
    mMaterial = std::move(m);
    MarkAsChanged();
    if (mPanel) mPanel->SetDirty();
}

void UIWidget::MarkAsChanged() {
    mChanged = true;
    if (mPanel) mPanel->SetDirty();
}

void UIWidget::MakePixelPerfect() {
    engine::Transform* t = GetTransform();
    Vector3 p = t->GetLocalPosition();
    // Odd sizes centred on a pivot need a half-pixel offset to land on pixels.
    const Vector2 o = pivotOffset();
    // With width 101, a centred pivot and x at 10.2, round(9.7) + 0.5 gives 10.5, which puts the
    // edges at -40 and 61. An unshifted whole number would leave both edges on half pixels.
    const float fx = (mWidth % 2 == 1 && o.x == 0.5f) ? 0.5f : 0.0f;
    const float fy = (mHeight % 2 == 1 && o.y == 0.5f) ? 0.5f : 0.0f;
    p.x = std::round(p.x - fx) + fx;
    p.y = std::round(p.y - fy) + fy;
    t->SetLocalPosition(p);
    Vector3 s = t->GetLocalScale();
    // Scale returns to size one, but the sign is kept so that a mirrored widget stays mirrored.
    t->SetLocalScale({engine::FloatMath::Sign(s.x), engine::FloatMath::Sign(s.y), 1});
    MarkAsChanged();
}

void UIWidget::OnFill(UIGeometry&) {}

bool UIWidget::UpdateGeometry() {
    if (!mChanged) return false;
    Refill(mPanel ? mPanel->finalAlpha() : 1.0f);
    return true;
}

void UIWidget::Refill(float panelAlpha) {
    // Cleared before OnFill, so a change marked during the fill survives until the next update.
    mChanged = false;
    // With filling off, the lists are left alone because another widget writes them; the flag and
    // the fill count still move on.
    if (fillGeometry) {
        mGeometry.Clear();
        OnFill(mGeometry);
        // The panels' alpha multiplies into the vertex colours.
        if (panelAlpha != 1.0f)
            for (auto& c : mGeometry.cols) c.a *= panelAlpha;
    }
    ++mFillCount;
}

bool UIWidget::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != UIMessage::Press) return false;
    if (WidgetPressServices* press = WidgetPressServices::Find()) {
        // An argument that is not a bool counts as a release. The message is reported as handled
        // even when no press service exists.
        const bool* down = std::get_if<bool>(&arg);
        press->WidgetPressed(*this, down && *down);
    }
    return true;
}

void UIWidget::OnEnable() {
    // The panel is found first, so that MarkAsChanged can mark it dirty.
    CreatePanel();
    MarkAsChanged();
}

void UIWidget::Start() { CreatePanel(); }

void UIWidget::OnDisable() { RemoveFromPanel(); }

void UIWidget::OnDestroy() {
    RemoveFromPanel();
    // Handlers hold their owners: let them go with the widget.
    if (!mRenderHandlers.empty()) --g_renderWatchers;
    mRenderHandlers.clear();
}

void UIWidget::OnAnchor(float left, float bottom, float right, float top) {
    const int w = static_cast<int>(std::lround(right - left));
    const int h = static_cast<int>(std::lround(top - bottom));
    // Sizing comes first because the position below uses the stored size, after its minimum of 2.
    // Edges at 10.2 and 110.6 give width 100 and, with a centred pivot, x at 60.2.
    SetDimensions(w, h);
    const Vector2 o = pivotOffset();
    Vector3 p = GetTransform()->GetLocalPosition();
    const Vector3 np(left + o.x * mWidth, bottom + o.y * mHeight, p.z);
    if (!(np == p)) {
        GetTransform()->SetLocalPosition(np);
        // Moving leaves the local-space geometry valid, so only the panel is told.
        if (mPanel) mPanel->SetDirty();
    }
}

void UIWidget::DeclareFields(engine::Fields<UIWidget>& f) {
    f.Field("width", &UIWidget::mWidth, &UIWidget::SetWidth)
        .Field("height", &UIWidget::mHeight, &UIWidget::SetHeight)
        .Field("depth", &UIWidget::mDepth, &UIWidget::SetDepth)
        .Field("color", &UIWidget::mColor, &UIWidget::SetColor)
        .Custom("alpha",
                [](UIWidget& w, const nlohmann::json& v) {
                    float a = 0;
                    // A value that cannot be read as a number leaves the alpha untouched.
                    if (!engine::JsonFields::ReadFloat(v, a)) return false;
                    w.SetAlpha(a);  // the colour's alpha: copied with the colour
                    return true;
                })
        // A document gives the position in its own pivot: loading the pivot
        // does not move the widget (SetPivot keeps the corners instead).
        .Field("pivot", &UIWidget::mPivot,
               [](UIWidget& w, Pivot p) {
                   w.mPivot = p;
                   w.MarkAsChanged();
               })
        .Field("isCalculateBounds", &UIWidget::isCalculateBounds)
        .Field("fillGeometry", &UIWidget::fillGeometry);
}

void UIWidget::CopyFrom(const engine::Component& source) {
    UIAnchoredRect::CopyFrom(source);
    // The material is not among the declared fields, so it is taken over here, and both widgets
    // then refer to the same one. Render handlers stay with the source.
    mMaterial = static_cast<const UIWidget&>(source).mMaterial;
    mChanged = true;
}

}  // namespace toolkit
