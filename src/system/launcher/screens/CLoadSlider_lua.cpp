/*
 * Binds the loading bar to Lua as the class CLoadSlider, so that scripts open, drive and close the
 * same shared bar that Instance gives to C++ code.
 */
#include "script/Class.h"
#include "system/launcher/screens/CLoadSlider.h"

void RegisterCLoadSlider(lua_State* L) {
    using S = CLoadSlider;
    // UpdateProgress is overloaded in C++, where its bare address would be ambiguous, so each form
    // is registered through a lambda.
    script::Class<S>(L, "CLoadSlider")
        .Constructor<>()
        .StaticMethod("Instance", &S::Instance)
        .Method("Exists", &S::Exists)
        .Method("CreateLoadSliderUI", &S::CreateLoadSliderUI)
        .Method("CloseLoadSliderUI", &S::CloseLoadSliderUI)
        .Method("ResetProgress", &S::ResetProgress)
        .Method("UpdateProgress",
                [](S& s, double current, double total, float rate) { s.UpdateProgress(current, total, rate); })
        .Method("UpdateProgress", [](S& s, float rate) { s.UpdateProgress(rate); })
        .Method("UpdateProgressReal", &S::UpdateProgressReal)
        .Method("SetTextureBg", &S::SetTextureBg)
        .Method("SetTextTips", &S::SetTextTips)
        .Method("GetProgressComp", &S::GetProgressComp)
        .Method("SetLoopPlayTexture", &S::SetLoopPlayTexture);
}
