#pragma once
// Ties a tab toggle to a page of a centring scroll view: centring the page
// turns the tab on (and raises the tab's event), turning the tab on centres
// the page.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/widgets/UIToggle.h"

class CToggleScroll : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CToggleScroll>& f);

    engine::Ref<toolkit::UICenterOnChild> center;
    engine::Ref<engine::GameObject> page;
    std::string targetKey;
    std::string eventID;
    engine::Ref<toolkit::UIToggle> toggle;

    void OnCenter(engine::GameObject* centred);
    void OnToggleChange();

protected:
    void Start() override;
    void OnDestroy() override;
};
