#pragma once
// On an item inside a scroll view: presses, drags and wheel turns on the item
// move the scroll view. The wrap contents under it register here, so that
// disabling an item that the wrap step hides does not end a drag under way.

#include <cstdint>
#include <map>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/layout/UIWrapContent.h"

namespace toolkit {

class UIScrollView;

class UIDragScrollView : public engine::SwitchableComponent {
public:
    engine::Ref<UIScrollView> scrollView;
    std::map<int32_t, engine::Ref<UIWrapContent>> mWrapDic;

    // False when missing or already registered.
    bool RegisterWrapContent(UIWrapContent* wrap);
    // False when missing or not registered.
    bool UnRegisterWrapContent(UIWrapContent* wrap);
    UIScrollView* rememberedScrollView() const;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIDragScrollView>& f);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void FindScrollView();
    engine::Ref<UIScrollView> mScroll;
    bool mAutoFind = false;
};

}  // namespace toolkit
