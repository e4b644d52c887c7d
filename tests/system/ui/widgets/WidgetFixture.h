#pragma once
// The toolkit's 1280x720 UI on layer 5 with one panel, the widget component
// types registered, and helpers for a clipped scroll view.

#include "system/ui/widgets/WidgetComponents.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/layout/UIScrollView.h"

namespace widgettest {

class WidgetFixture : public support::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        log.SetQuiet(true);
    }
    // The fixture's panel clipping a window of w x h (no softness) with a
    // scroll view moving along one axis.
    engine::Ref<toolkit::UIScrollView> ScrollView(toolkit::UIScrollView::Movement m, float w, float h) {
        panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, w, h});
        panel->SetClipSoftness({0, 0});
        auto view = panelGo->AddComponent<toolkit::UIScrollView>();
        view->movement = m;
        return view;
    }
};

}  // namespace widgettest
