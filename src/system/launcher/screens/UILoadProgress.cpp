#include "system/launcher/screens/UILoadProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/core/util/Util.h"
#include "system/ui/CMonUIManager.h"

void UILoadProgress::DeclareFields(engine::Fields<UILoadProgress>& f) {
    f.Field("IsActive", &UILoadProgress::IsActive).Field("m_interval", &UILoadProgress::m_interval);
}

void UILoadProgress::Awake() {
    if (m_interval == 0) m_interval = INTERVAL;
    if (!m_slider) {
        m_slider = GetGameObject()->GetComponentInChildren<toolkit::UISlider>(true);
        if (m_slider) m_slider->SetValue(m_nowProgress);
    }
    if (!m_lblLoad) {
        engine::Ref<engine::Component> c = CMonUIManager::getInstance()->getComponent(kLabelName, kViewName, "UILabel");
        m_lblLoad = c.As<toolkit::UILabel>();
    }
    // A view that carries this component wakes before the view manager has
    // registered its objects: look below the own object as well.
    if (!m_lblLoad) {
        if (engine::Transform* t = Util::GetTarnsformByName(GetTransform(), kLabelName))
            m_lblLoad = t->GetGameObject()->GetComponent<toolkit::UILabel>();
    }
}

float UILoadProgress::GetValue() const { return m_slider ? m_slider->value() : 0.0f; }

std::string UILoadProgress::PercentText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
    return text;
}

void UILoadProgress::SetShown(float value) {
    if (!m_slider) return;
    m_slider->SetValue(value);
    if (m_lblLoad) m_lblLoad->SetText(PercentText(m_slider->value()));
}

void UILoadProgress::updateProgress(float value) {
    if (std::isnan(value)) return;  // no target: the bar would never stop
    m_nowProgress = value;
    if (value >= 1) SetShown(1);
}

void UILoadProgress::updateProgressReal(float value) {
    if (std::isnan(value)) return;
    m_nowProgress = value;
    SetShown(value);
}

void UILoadProgress::Update() {
    if (!IsActive || !m_slider) return;
    const float now = m_slider->value();
    if (now >= m_nowProgress) return;
    // Stops at the target rather than stepping past it, so a lowered target
    // that the bar has not reached yet is where it ends.
    SetShown(std::min(now + m_interval * engine::Time::GetDeltaTime(), m_nowProgress));
}

void UILoadProgress::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    m_nowProgress = static_cast<const UILoadProgress&>(source).m_nowProgress;
}
