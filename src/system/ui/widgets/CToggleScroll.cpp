/*
 * Joins two directions of control between a toggle and a centring scroll view. Start finds the
 * toggle and hooks both sides; a centring then arrives in OnCenter, which can switch the toggle
 * on, and a toggle change arrives in OnToggleChange, which centres the page. Start hooks nothing
 * if a reference is missing.
 */
#include "system/ui/widgets/CToggleScroll.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "system/core/log/DB.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/layout/UIScrollView.h"

void CToggleScroll::DeclareFields(engine::Fields<CToggleScroll>& f) {
    // Set on the screen that carries it.
    f.Field("center", &CToggleScroll::center).Field("page", &CToggleScroll::page);
    f.Field("targetKey", &CToggleScroll::targetKey).Field("eventID", &CToggleScroll::eventID);
}

void CToggleScroll::Start() {
    toggle = GetComponent<toolkit::UIToggle>();
    if (!toggle) return DB::LogError("No UIToggle in this gameObject!");
    if (!page) return DB::LogError("No page object reference!");
    if (!center) return DB::LogError("No UICenterOnChild object reference!");
    engine::Ref<CToggleScroll> self(this);
    // The callback already installed is kept and called first, so tabs sharing one view form a
    // chain: started as A, B, C, a centring reaches A, then B, then C.
    auto before = std::move(center->onCenter);
    center->onCenter = [before, self](engine::GameObject* c) {
        if (before) before(c);
        if (self) self->OnCenter(c);
    };
    toggle->onChange.Add([self] {
        if (self) self->OnToggleChange();
    });
}

void CToggleScroll::OnDestroy() {
    // The centring's and the toggle's hooks hold this tab: it lets go of
    // them so that none of the three keeps the others alive.
    center.reset();
    page.reset();
    toggle.reset();
}

void CToggleScroll::OnCenter(engine::GameObject* centred) {
    if (centred && centred == page.get() && toggle) toggle->SetValue(true);
    if (!eventID.empty())
        CMonUIManager::getInstance()->sendEvent(eventID, GetGameObject(), targetKey, GetGameObject()->GetName());
}

void CToggleScroll::OnToggleChange() {
    // Turning a tab off also arrives here and must not move the view.
    if (!toggle || !toggle->value() || !center || !page) return;
    center->isToggle = true;
    center->CenterOn(page->GetTransform());
}
