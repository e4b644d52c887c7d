#pragma once
// One of a row of sibling tabs driven by the horizontal scroll bar of a
// scroll view: each usable tab owns a share of the bar, turns on while the
// bar is in it, and on a click slides the bar to its page.

#include <vector>

#include "engine/SwitchableComponent.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/widgets/UIToggle.h"

class CToggleScrollNew : public engine::SwitchableComponent {
public:
    engine::Ref<toolkit::UIScrollView> scrollView;
    int index = 0;
    float ratMin = 0;
    float ratMax = 0;
    float targetPro = 0;
    bool isActive = false;
    bool mIsClick = false;
    engine::Ref<toolkit::UIToggle> mToggle;
    std::vector<engine::Ref<CToggleScrollNew>> mToggleScrollList;
    bool mIsInited = false;

    // The end of a click on the tab.
    void OnClickEnd();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool mSetUp = false;
};
