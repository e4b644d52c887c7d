/*
 * Update turns the target label's text length into a run of spaces on the own label; Start
 * disables the component when either label is absent.
 */
#include "system/ui/text/CLabelLine.h"

#include <string>

#include "engine/ComponentFields.h"

void CLabelLine::DeclareFields(engine::Fields<CLabelLine>& f) {
    // Set on the screen that carries it.
    f.Field("targetLbl", &CLabelLine::targetLbl);
    f.Field("prefix", &CLabelLine::prefix)
        .Field("subfix", &CLabelLine::subfix)
        .Field("spaceRadio", &CLabelLine::spaceRadio);
}

void CLabelLine::Start() {
    mSelf = GetComponent<toolkit::UILabel>();
    if (!mSelf || !targetLbl) SetEnabled(false);
}

void CLabelLine::Update() {
    if (!mSelf || !targetLbl) return;
    // With prefix 1, length 5, spaceRadio 2 and subfix 1 this is 12.
    const int n = prefix + targetLbl->textLength() * spaceRadio + subfix;
    // isResetNow forces one rebuild even at an unchanged count.
    if (!isResetNow && static_cast<float>(n) == mLastLength) return;
    isResetNow = false;
    mLastLength = static_cast<float>(n);
    mSelf->SetText("[s]" + std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ') + "[-]");
}
