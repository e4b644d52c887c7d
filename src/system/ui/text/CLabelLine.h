#pragma once
// A struck-through run of spaces as long as another label's text: the own
// label shows "[s]" + n spaces + "[-]" with n = prefix + length × spaceRadio
// + subfix, rebuilt when n changes.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/text/UILabel.h"

class CLabelLine : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CLabelLine>& f);

    engine::Ref<toolkit::UILabel> targetLbl;
    int prefix = 0;
    int subfix = 0;
    int spaceRadio = 2;
    bool isResetNow = false;
    engine::Ref<toolkit::UILabel> mSelf;
    float mLastLength = 0;

protected:
    void Start() override;
    void Update() override;
};
