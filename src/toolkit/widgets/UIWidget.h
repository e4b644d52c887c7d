#pragma once
// A drawable rectangle: size, pivot, depth, colour and alpha, and the
// geometry (vertex, UV and colour lists) it fills for its panel.

#include <functional>

#include "engine/Color.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"
#include "toolkit/layout/UIAnchoredRect.h"
#include "toolkit/render/UIBatch.h"
#include "toolkit/render/UIGeometry.h"
#include "toolkit/render/UIMaterial.h"

namespace toolkit {

class UIPanel;

class UIWidget : public UIAnchoredRect {
public:
    enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    UIWidget();
    ~UIWidget() override;

    int width() const { return mWidth; }
    void SetWidth(int w);
    int height() const { return mHeight; }
    void SetHeight(int h);
    void SetDimensions(int w, int h);
    Pivot pivot() const { return mPivot; }
    // Keeps the widget's corners in place, as moving a pivot handle does.
    void SetPivot(Pivot p);
    // 0..1 from the left and from the bottom.
    engine::Vector2 pivotOffset() const { return PivotOffset(mPivot); }
    static engine::Vector2 PivotOffset(Pivot p);
    int depth() const { return mDepth; }
    void SetDepth(int d);
    // Depth for hit tests and batching order across panels.
    int raycastDepth() const;
    engine::Color color() const { return mColor; }
    void SetColor(engine::Color c);
    // The colour before the last change, so a grey-out can give it back.
    engine::Color colorLast() const { return mColorLast; }
    float alpha() const { return mColor.a; }
    void SetAlpha(float a);
    // Own alpha times the panels' above it.
    float finalAlpha() const override;

    // Active and enabled, not fully transparent, and inside its panel's clip.
    bool isVisible() const { return mIsVisible && IsActiveAndEnabled() && finalAlpha() > 0.001f; }
    bool isCalculateBounds = true;
    // Off: the widget keeps no geometry of its own (another widget draws it).
    bool fillGeometry = true;

    // x0, y0, x1, y1 of the drawn area in local space.
    virtual engine::Vector4 drawingDimensions() const;
    std::array<engine::Vector3, 4> localCorners() const;
    std::array<engine::Vector3, 4> worldCorners() const override;
    engine::Vector2 localSize() const { return {static_cast<float>(mWidth), static_cast<float>(mHeight)}; }

    UIPanel* panel() const { return mPanel; }
    // The panel's draw call that holds this widget's geometry, or none
    // while it draws nothing.
    const UIBatch* drawCall() const;

    // Handlers called each time a camera draws this widget's draw call;
    // the id removes one again.
    using RenderHandler = std::function<void(UIWidget&)>;
    int AddRenderHandler(RenderHandler handler);
    bool RemoveRenderHandler(int id);
    size_t renderHandlerCount() const { return mRenderHandlers.size(); }
    // Widgets that have at least one handler, so a panel without any skips
    // the walk.
    static int RenderWatchers();
    void RaiseRendered();
    // Finds the panel above and registers with it (also after re-parenting).
    UIPanel* CreatePanel();
    void RemoveFromPanel();

    virtual UIMaterial* material() const { return mMaterial.get(); }
    void SetMaterial(engine::Ref<UIMaterial> m);
    virtual PixelTexture* mainTexture() const {
        UIMaterial* m = material();
        return m ? m->mainTexture.get() : nullptr;
    }

    // Geometry is refilled at the panel's next update.
    virtual void MarkAsChanged();
    bool hasChanged() const { return mChanged; }
    // Size to the content's pixel size and whole-pixel position.
    virtual void MakePixelPerfect();
    // Fills local-space geometry; the base draws nothing.
    virtual void OnFill(UIGeometry& geometry);
    const UIGeometry& geometry() const { return mGeometry; }
    // The geometry another widget writes while fillGeometry is off.
    UIGeometry& externalGeometry() { return mGeometry; }
    // Refills when changed; true when it did.
    bool UpdateGeometry();
    int fillCount() const { return mFillCount; }

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIWidget>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAnchor(float left, float bottom, float right, float top) override;

    int mWidth = 100;
    int mHeight = 100;
    int mDepth = 0;
    Pivot mPivot = Pivot::Center;
    engine::Color mColor = engine::Color::white();
    engine::Color mColorLast = engine::Color::white();
    engine::Ref<UIMaterial> mMaterial;
    UIGeometry mGeometry;
    bool mChanged = true;

private:
    friend class UIPanel;
    // The refill of UpdateGeometry with the panels' alpha already known
    // (a panel's pass looks it up once for all its widgets).
    void Refill(float panelAlpha);
    UIPanel* mPanel = nullptr;
    int mDrawCall = -1;
    std::vector<std::pair<int, RenderHandler>> mRenderHandlers;
    int mNextRenderHandler = 0;
    bool mIsVisible = true;
    int mFillCount = 0;
};

}  // namespace toolkit
