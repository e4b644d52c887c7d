/*
 * Exposes UIPanel to Lua, with script writes going through the Set methods, while finalClipRegion
 * and drawCallCount have a getter only.
 */
#include "script/Class.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

using namespace toolkit;

void RegisterUIPanel(lua_State* L) {
    // The lambdas adapt two members for scripts: drawCallCount reduces the draw call list to an
    // int, and IsVisible takes a pointer, so a null widget answers false instead of being
    // dereferenced.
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
