#pragma once
// The loading bar (a plain singleton): the view "ui_loadSlider" under
// "Container_Mask" with its easing component UILoadProgress, a tip label, a
// percentage label and a background picture that cycles through three
// pictures every few seconds on a scheduler timer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "system/launcher/screens/UILoadProgress.h"

class CLoadSlider : public std::enable_shared_from_this<CLoadSlider> {
public:
    static constexpr const char* kContainer = "Container_Mask";
    static constexpr const char* kBackground = "ui_bg";
    static constexpr const char* kTips = "ui_lbTips";
    // The background pictures' load type: a picture file in the read-only
    // data folder's "texture" folder.
    static constexpr int32_t kLoadTypeShipped = 2;

    static std::shared_ptr<CLoadSlider> g_instance;
    static std::shared_ptr<CLoadSlider> Instance();

    CLoadSlider() = default;

    // The bar's view is up.
    bool Exists() const;
    // False when the bar is up already, the name is empty or the view
    // cannot be created.
    bool CreateLoadSliderUI(const std::string& viewName);
    void CloseLoadSliderUI();
    void ResetProgress();
    // current / total x rate, never below the highest value given this way
    // since the last reset, at most 1. A total of 0 or less (or a value that
    // is not a number) gives no fraction: the highest value stays.
    void UpdateProgress(double current, double total, float rate);
    // The bar's new target (unclamped); nothing while the bar is not up.
    void UpdateProgress(float rate);
    // Shown at once; nothing while the bar is not up.
    void UpdateProgressReal(float rate);
    void SetTextureBg(const std::string& textureName, int32_t loadType);
    void SetTextTips(const std::string& text);
    engine::Ref<UILoadProgress> GetProgressComp() const { return m_uiLoadProgress; }
    // Shows the next background picture now and every m_interval seconds
    // while the bar is up (nothing when it is not).
    void SetLoopPlayTexture();

    // The bar's view object, or none.
    engine::Ref<engine::GameObject> View() const;

    std::string m_uiName = "ui_loadSlider";  // "" after the bar was closed
    float m_lastProgress = 0;
    engine::Ref<UILoadProgress> m_uiLoadProgress;
    int32_t m_timerId = 0;
    int32_t m_interval = 3;
    int32_t m_curTexIndex = 0;  // kept across closing and reopening
    std::vector<std::string> m_textures{"slide_tex_1", "slide_tex_2", "slide_tex_3"};

private:
    bool Shown() const { return Exists() && m_uiLoadProgress; }
    void CycleStep();
};
