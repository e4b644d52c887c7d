// Script exports of the widget tree: widgets, panels, the root, the UI
// camera and the hierarchy helpers.

#include "script/Class.h"
#include "toolkit/UICamera.h"
#include "toolkit/UIKit.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIViewRoot.h"
#include "toolkit/UIWidget.h"

using namespace toolkit;

// Size, depth, colour, alpha and pivot are written through setters, so the widget's own code runs;
// finalAlpha, isVisible and the other properties with one accessor can only be read.
// MakePixelPerfect is called on a reference, so an override such as UITexture's still runs.
// SetAnchor's lambda fixes one signature for scripts: the target, then l, b, r and tp.
void RegisterUIWidget(lua_State* L) {
    script::Class<UIWidget>(L, "UIWidget")
        .Base<engine::Behaviour>()
        .Property("width", &UIWidget::width, &UIWidget::SetWidth)
        .Property("height", &UIWidget::height, &UIWidget::SetHeight)
        .Property("depth", &UIWidget::depth, &UIWidget::SetDepth)
        .Property("color", &UIWidget::color, &UIWidget::SetColor)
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

// finalClipRegion, the rectangle UICamera tests hits against, can only be read. drawCallCount
// gives the size of the draw call list, not the list. IsVisible answers false for a nil widget,
// because the panel's own function needs an object to refer to.
void RegisterUIPanel(lua_State* L) {
    script::Class<UIPanel>(L, "UIPanel")
        .Base<engine::Behaviour>()
        .Property("depth", &UIPanel::depth, &UIPanel::SetDepth)
        .Property("alpha", &UIPanel::alpha, &UIPanel::SetAlpha)
        .Property("clipping", &UIPanel::clipping, &UIPanel::SetClipping)
        .Property("baseClipRegion", &UIPanel::baseClipRegion, &UIPanel::SetBaseClipRegion)
        .Property("clipSoftness", &UIPanel::clipSoftness, &UIPanel::SetClipSoftness)
        .Property("clipOffset", &UIPanel::clipOffset, &UIPanel::SetClipOffset)
        .Property("finalClipRegion", &UIPanel::finalClipRegion)
        .Property("drawCallCount", [](const UIPanel& p) { return static_cast<int>(p.drawCalls().size()); })
        .Method("GetViewSize", &UIPanel::GetViewSize)
        .Method("IsVisible", [](const UIPanel& p, UIWidget* w) { return w && p.IsVisible(*w); })
        .Method("Refresh", &UIPanel::Refresh);
}

// manualHeight is a plain member, while activeHeight and pixelSizeAdjustment can only be read.
// GetContainer wraps the transform in a Ref before it reaches the script.
void RegisterUIViewRoot(lua_State* L) {
    script::Class<UIViewRoot>(L, "UIViewRoot")
        .Base<engine::Behaviour>()
        .Field("manualHeight", &UIViewRoot::manualHeight)
        .Property("activeHeight", &UIViewRoot::activeHeight)
        .Property("pixelSizeAdjustment", &UIViewRoot::pixelSizeAdjustment)
        .Method("GetContainer",
                [](UIViewRoot& r, std::string name) { return engine::Ref<engine::Transform>(r.GetContainer(name)); });
}

// Scripts can read hover, selection and the last positions here but not set them. The property
// isOverUI reports pointer states kept from input handling, whereas the method IsOverUI takes a
// screen point, so the two differ in more than their first letter. Notify sends a message without
// an argument and obeys the same toggle and nesting limit as the camera's own messages.
void RegisterUICamera(lua_State* L) {
    script::Class<UICamera>(L, "UICamera")
        .Base<engine::Behaviour>()
        .Field("eventReceiverMask", &UICamera::eventReceiverMask)
        .Field("useMouse", &UICamera::useMouse)
        .Field("useTouch", &UICamera::useTouch)
        .StaticMethod("ToggleNotify", &UICamera::ToggleNotify)
        .StaticMethod("Notify", [](engine::GameObject* go, std::string name) { UICamera::Notify(go, name); })
        .StaticMethod("IsPressed", [](engine::GameObject* go) { return UICamera::IsPressed(go); })
        .StaticMethod("IsOverUI",
                      [](float x, float y) {
                          // The braces build the screen point from two plain numbers, so a script
                          // needs no vector object.
                          return UICamera::IsOverUI({x, y});
                      })
        .StaticMethod("Raycast",
                      [](float x, float y) {
                          // A hit also overwrites lastWorldPosition, so a script that needs the
                          // pointer's value must read it before this call. A miss returns an empty
                          // reference and leaves the position alone.
                          return engine::Ref<engine::GameObject>(UICamera::Raycast({x, y}));
                      })
        .StaticProperty("isOverUI", &UICamera::isOverUI)
        .StaticProperty("isDragging", &UICamera::isDragging)
        .StaticProperty("lastWorldPosition", [] { return UICamera::lastWorldPosition; })
        .StaticProperty("lastTouchPosition", [] { return UICamera::lastTouchPosition; })
        .StaticProperty("hoveredObject", [] { return UICamera::hoveredObject; })
        .StaticProperty("selectedObject", [] { return engine::Ref<engine::GameObject>(UICamera::selectedObject()); });
}

// AddChild may be called with the parent alone. The cast on its default gives the null a
// GameObject pointer type, since a bare nullptr has a type of its own.
void RegisterUIKit(lua_State* L) {
    script::Class<UIKit>(L, "UIKit")
        .StaticMethod(
            "AddChild",
            [](engine::GameObject* parent, engine::GameObject* templ) { return UIKit::AddChild(parent, templ); },
            script::Defaults(static_cast<engine::GameObject*>(nullptr)))
        .StaticMethod("SetLayer", [](engine::GameObject* go, int layer) { UIKit::SetLayer(go, layer); })
        .StaticMethod("AttachToUIHierarchy", [](engine::GameObject* go) { return UIKit::AttachToUIHierarchy(go); })
        .StaticMethod("FindCameraForLayer", [](int layer) { return UIKit::FindCameraForLayer(layer); })
        .StaticMethod("CalculateNextDepth", [](engine::GameObject* go) { return UIKit::CalculateNextDepth(go); });
}
