#pragma once
// The loading bar's motion, on the bar's view object: the slider fills
// towards a target at a fixed speed (bar fractions per second) and never
// moves down by itself; the percentage label follows the slider.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISlider.h"

class UILoadProgress : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UILoadProgress>& f);

    // Default fill speed; scripts may change it.
    static inline float INTERVAL = 1.5f;
    static constexpr const char* kLabelName = "ui_loadLb";
    static constexpr const char* kViewName = "ui_loadSlider";

    // While false the bar does not move by itself.
    bool IsActive = true;
    engine::Ref<toolkit::UISlider> m_slider;
    engine::Ref<toolkit::UILabel> m_lblLoad;
    float m_nowProgress = 0;  // the target
    float m_interval = 0;     // the fill speed; 0 at wake-up takes INTERVAL

    // New target; 1 or more fills the bar at once.
    void updateProgress(float value);
    // New target, shown at once (also downwards).
    void updateProgressReal(float value);
    void SetInterval(float speed) { m_interval = speed; }
    void ResetInterval() { m_interval = INTERVAL; }

    // The slider's value, 0 without a slider.
    float GetValue() const;
    float GetTarget() const { return m_nowProgress; }
    // "{0:P}": the value as a percentage with two decimals ("37.50%").
    static std::string PercentText(float value);

    void Awake() override;
    void Update() override;
    void CopyFrom(const engine::Component& source) override;

private:
    void SetShown(float value);
};
