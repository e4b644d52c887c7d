/*
 * Steps a UI sprite through the atlas images that share a prefix. Start collects the names,
 * OnEnable rewinds the counters, and Update counts frames, so enabling the component again replays
 * it from the first image.
 */
#include "system/effects/CUiEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "system/core/log/DB.h"

void CUiEffect::DeclareFields(engine::Fields<CUiEffect>& f) {
    f.Field("uiSprite", &CUiEffect::uiSprite)
        .Field("times", &CUiEffect::times)
        .Field("rate", &CUiEffect::rate)
        .Field("namePrs", &CUiEffect::namePrs);
}

void CUiEffect::Start() {
    mSpriteNames.clear();
    if (!uiSprite || !uiSprite->atlas()) return;
    for (const toolkit::UISpriteData& s : uiSprite->atlas()->spriteList) {
        if (namePrs.empty() || s.name.compare(0, namePrs.size(), namePrs) == 0) mSpriteNames.push_back(s.name);
    }
    // Text order, so a10 comes before a2.
    std::sort(mSpriteNames.begin(), mSpriteNames.end());
}

void CUiEffect::OnEnable() {
    frameTime = 0;
    index = 0;
    playTimes = times;
}

void CUiEffect::Update() {
    // Checked on the Update after the last pass ended, so the final image is set before the object
    // goes inactive.
    if (playTimes <= 0 && times > 0) {
        GetGameObject()->SetActive(false);
        return;
    }
    // No images or no rate: nothing to show, and no division by zero.
    if (rate <= 0 || mSpriteNames.empty()) {
        // Start fills the name list, so an empty list before it is no cause for a warning.
        if (!m_warned && HasStarted()) {
            DB::LogWarning("CUiEffect on " + GetGameObject()->GetName() +
                           (rate <= 0 ? ": rate " + std::to_string(rate) + " is not positive"
                                      : ": no sprite starts with \"" + namePrs + "\""));
            m_warned = true;
        }
        return;
    }
    frameTime += 1;
    // With rate 3 the image changes on updates 3, 6 and 9.
    if (std::fmod(frameTime, float(rate)) != 0) return;
    if (uiSprite) uiSprite->SetSpriteName(mSpriteNames[size_t(index)]);
    if (++index >= static_cast<int32_t>(mSpriteNames.size())) {
        index = 0;
        playTimes -= 1;
    }
}
