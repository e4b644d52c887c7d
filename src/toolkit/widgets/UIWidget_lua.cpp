/*
 * Makes a widget scriptable from Lua: one chained registration names the base component, then the
 * properties, the one plain field and the methods that scripts may use.
 */
#include "script/Class.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

using namespace toolkit;

void RegisterUIWidget(lua_State* L) {
    // Entries with a getter alone, such as finalAlpha or panel, give scripts no setter here. The
    // lambdas fix the signature that is bound: MarkAsChanged and MakePixelPerfect take nothing but
    // the widget, and SetAnchor takes a transform and four floats in the order l, b, r, tp.
    script::Class<UIWidget>(L, "UIWidget")
        .Base<engine::SwitchableComponent>()
        .Property("width", &UIWidget::width, &UIWidget::SetWidth)
        .Property("height", &UIWidget::height, &UIWidget::SetHeight)
        .Property("depth", &UIWidget::depth, &UIWidget::SetDepth)
        .Property("color", &UIWidget::color, &UIWidget::SetColor)
        .Property("colorLast", &UIWidget::colorLast)
        .Property("alpha", &UIWidget::alpha, &UIWidget::SetAlpha)
        .Property("finalAlpha", &UIWidget::finalAlpha)
        .Property("pivot", &UIWidget::pivot, &UIWidget::SetPivot)
        .Property("pivotOffset", &UIWidget::pivotOffset)
        .Property("isVisible", &UIWidget::isVisible)
        .Property("localSize", &UIWidget::localSize)
        .Field("isCalculateBounds", &UIWidget::isCalculateBounds)
        .Property("panel", [](const UIWidget& w) { return engine::Ref<UIPanel>(w.panel()); })
        .Method("SetDimensions", &UIWidget::SetDimensions)
        .Method("MarkAsChanged", [](UIWidget& w) { w.MarkAsChanged(); })
        .Method("MakePixelPerfect", [](UIWidget& w) { w.MakePixelPerfect(); })
        .Method("SetAnchor", [](UIWidget& w, engine::Transform* t, float l, float b, float r,
                                float tp) { w.SetAnchor(t, l, b, r, tp); })
        .Method("ClearAnchors", &UIWidget::ClearAnchors);
}
