/*
 * Forwards press, drag and wheel messages that reach an item to a scroll view. A press stores the
 * view in mScroll, drags go to that stored view, and the release clears it; wheel turns use the
 * current scrollView field instead.
 */
#include "toolkit/layout/UIDragScrollView.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UIWrapContent.h"

namespace toolkit {

void UIDragScrollView::DeclareFields(engine::Fields<UIDragScrollView>& f) {
    f.Field("scrollView", &UIDragScrollView::scrollView);
}

bool UIDragScrollView::RegisterWrapContent(UIWrapContent* wrap) {
    if (!wrap || wrap->IsDestroyed()) return false;
    return mWrapDic.emplace(wrap->GetInstanceID(), engine::Ref<UIWrapContent>(wrap)).second;
}

bool UIDragScrollView::UnRegisterWrapContent(UIWrapContent* wrap) {
    if (!wrap || wrap->IsDestroyed()) return false;
    return mWrapDic.erase(wrap->GetInstanceID()) > 0;
}

UIScrollView* UIDragScrollView::rememberedScrollView() const { return mScroll.get(); }

void UIDragScrollView::FindScrollView() {
    // The search starts at the parent, so a view above the item wins over one on the item's own
    // object.
    engine::GameObject* parent = GetGameObject()->GetParentObject();
    engine::Ref<UIScrollView> sv = parent ? parent->GetComponentInParent<UIScrollView>() : nullptr;
    if (!sv) sv = GetComponent<UIScrollView>();
    // A view assigned beforehand is kept. Once a search has filled the field, mAutoFind lets later
    // searches replace it, even with null.
    if (!scrollView || mAutoFind) {
        scrollView = sv;
        mAutoFind = true;
    }
}

void UIDragScrollView::OnEnable() {
    // Re-parented items find their new scroll view.
    if (mAutoFind) FindScrollView();
}

void UIDragScrollView::Start() { FindScrollView(); }

void UIDragScrollView::OnDisable() {
    // With wrap contents registered the press outlives the disabling, and ReceiveMessage still
    // passes the release on.
    if (mScroll && mWrapDic.empty()) {
        mScroll->Press(false);
        mScroll = nullptr;
    }
}

bool UIDragScrollView::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    // A disabled item lets the press message through because the release ending a drag can arrive
    // that late; new presses are turned away below.
    if (!IsActiveAndEnabled() && name != UIMessage::Press) return false;
    if (name == UIMessage::Press) {
        const bool* b = std::get_if<bool>(&arg);
        if (!b) return false;
        if (*b && !IsActiveAndEnabled()) return false;
        // The view pressed is remembered: it must hear the release even if
        // this item moved to another parent meanwhile.
        if (*b) mScroll = scrollView;
        if (mScroll) mScroll->Press(*b);
        if (!*b) mScroll = nullptr;
        return true;
    }
    if (name == UIMessage::Drag) {
        if (mScroll) mScroll->Drag();
        return true;
    }
    if (name == UIMessage::Scroll) {
        const float* f = std::get_if<float>(&arg);
        if (scrollView && f) scrollView->Scroll(*f);
        return true;
    }
    return false;
}

}  // namespace toolkit
