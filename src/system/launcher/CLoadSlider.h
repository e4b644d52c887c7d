#pragma once
// The loading bar (a plain singleton): a view under "Container_Mask" with a
// progress component, a tip and three background textures that cycle every
// 3 seconds on a scheduler timer.

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "system/launcher/UILoadProgress.h"

class CLoadSlider {
public:
    static CLoadSlider* Instance();

    // Whether the loading-bar view is shown.
    bool Exists() const;
    // False when it exists already or the name is empty.
    bool CreateLoadSliderUI(const std::string& viewName);
    void SetLoopPlayTexture();
    void SetTextTips(const std::string& text);
    void CloseLoadSliderUI();
    void UpdateProgressReal(float value);
    void UpdateProgress(float value);
    // current / total x rate, never below the highest value given this way
    // since the last reset, at most 1. A total of 0 or less gives no
    // fraction: the bar keeps the highest value.
    void UpdateProgress(double current, double total, float rate);
    void ResetProgress();

    engine::Ref<UILoadProgress> m_uiLoadProgress;
    engine::Ref<engine::GameObject> m_view;
    std::string m_tips;
    int32_t m_textureIndex = 0;  // 0, 1, 2
    int32_t m_timerId = 0;
    float m_lastProgress = 0;
    int createCount = 0;

private:
    CLoadSlider() = default;
};
