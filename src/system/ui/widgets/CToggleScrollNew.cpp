/*
 * Keeps a row of tabs and a horizontal scroll bar in step. Start gives this tab its slice of the
 * bar and its slide target; the click message leads to OnClickEnd, which starts a slide; Update
 * carries the slide on or, with none of its own running, sets the toggle from the bar. Both do
 * nothing until mSetUp is set at the end of Start.
 */
#include "system/ui/widgets/CToggleScrollNew.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "system/core/log/DB.h"
#include "toolkit/UIMath.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIScrollBar.h"

void CToggleScrollNew::Start() {
    mToggle = GetComponent<toolkit::UIToggle>();
    if (!mToggle) return DB::LogError("No UIToggle in this gameObject!");
    if (!scrollView) return DB::LogError("No UIScrollView object reference!");
    mToggleScrollList.clear();
    engine::Transform* parent = GetTransform()->GetParent();
    for (int i = 0; parent && i < parent->GetChildCount(); ++i) {
        engine::GameObject* go = parent->GetChild(i)->GetGameObject();
        engine::Ref<toolkit::UIToggle> t = go->GetComponent<toolkit::UIToggle>();
        // Unusable siblings are skipped before index is taken, so a hidden tab leaves no gap in
        // the shares.
        if (!t || !t->GetEnabled() || !go->GetActiveSelf()) continue;
        engine::Ref<CToggleScrollNew> tab = go->GetComponent<CToggleScrollNew>();
        if (!tab) continue;
        if (tab.get() == this) index = static_cast<int>(mToggleScrollList.size());
        mToggleScrollList.push_back(tab);
    }
    const int n = static_cast<int>(mToggleScrollList.size());
    if (n == 0) return;
    // With four tabs, index 1 owns 0.25 to 0.5 but slides to 1/3, since the targets spread from 0
    // for the first tab to 1 for the last.
    ratMin = (1.0f / static_cast<float>(n)) * static_cast<float>(index);
    ratMax = (1.0f / static_cast<float>(n)) * static_cast<float>(index + 1);
    // One tab owns the whole bar and never slides.
    targetPro = n > 1 ? (1.0f / static_cast<float>(n - 1)) * static_cast<float>(index) : 0.0f;
    mSetUp = true;
}

bool CToggleScrollNew::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == toolkit::UIMessage::Click) {
        OnClickEnd();
        return true;
    }
    (void)arg;
    return false;
}

void CToggleScrollNew::OnDestroy() {
    // The list of tabs holds this one too: emptied, it keeps none alive.
    mToggleScrollList.clear();
    mToggle.reset();
    scrollView.reset();
}

void CToggleScrollNew::OnClickEnd() {
    if (!mSetUp || mToggleScrollList.size() == 1 || !mToggle->value() || mIsClick) return;
    // One slide at a time in the row: two would pull the bar towards different targets.
    for (const auto& t : mToggleScrollList) {
        if (t && t.get() != this && t->mIsClick) return;
    }
    mIsClick = true;
}

void CToggleScrollNew::Update() {
    if (!mSetUp || !scrollView) return;
    if (!mIsInited) {
        mIsInited = true;
        scrollView->ResetPosition();
    }
    toolkit::UIProgressBar* bar = scrollView->horizontalScrollBar.get();
    if (!bar) return;
    const float v = bar->value();
    if (mIsClick) {
        float next = toolkit::UIMath::SpringLerp(v, targetPro, 15, engine::Time::GetDeltaTime());
        // The spring closes in by ever smaller steps, so the last 0.001 is jumped to end the slide
        // exactly on target.
        if (std::fabs(v - targetPro) < 0.001f) {
            mIsClick = false;
            next = targetPro;
        }
        bar->SetValue(next);
    } else {
        // Slices are open below and closed above, so of four tabs a bar at 0.25 turns on index 0
        // and not 1; index 0 also takes its own lower end, 0.
        const bool on = (index == 0 ? v >= ratMin : v > ratMin) && v <= ratMax;
        if (on != mToggle->value()) mToggle->SetValue(on);
    }
    isActive = mToggle->value();
}
