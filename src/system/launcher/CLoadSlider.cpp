/*
 * Keeps one loading bar view and passes progress values on to its component. m_lastProgress is
 * kept even while no view exists, and closing the bar sets it back to 0 and stops the texture
 * timer. The view must be created before values show, since the update methods skip a missing
 * component.
 */
#include "system/launcher/CLoadSlider.h"

#include <algorithm>

#include "system/core/scene/CCamera.h"
#include "system/core/scheduler/TimeManager.h"

CLoadSlider* CLoadSlider::Instance() {
    static CLoadSlider slider;
    return &slider;
}

bool CLoadSlider::Exists() const { return static_cast<bool>(m_view); }

bool CLoadSlider::CreateLoadSliderUI(const std::string& viewName) {
    if (viewName.empty() || Exists()) return false;
    m_view = engine::GameObject::Create(viewName);
    engine::Ref<engine::GameObject> parent = CCamera::getInstance() ? CCamera::getInstance()->uiMask : nullptr;
    if (!parent) parent = engine::GameObject::Find("Container_Mask");
    if (parent) m_view->GetTransform()->SetParent(parent->GetTransform(), false);
    m_uiLoadProgress = m_view->AddComponent<UILoadProgress>();
    ++createCount;
    return true;
}

void CLoadSlider::SetLoopPlayTexture() {
    // An earlier timer is dropped first; two running at once would advance the texture twice in 3
    // seconds.
    if (m_timerId != 0) TimeManager::RemoveSchedule(m_timerId);
    m_timerId =
        TimeManager::RunTimeEvery(3, [this](const script::Value&) { m_textureIndex = (m_textureIndex + 1) % 3; }, {});
}

void CLoadSlider::SetTextTips(const std::string& text) { m_tips = text; }

void CLoadSlider::CloseLoadSliderUI() {
    if (m_timerId != 0) TimeManager::RemoveSchedule(m_timerId);
    m_timerId = 0;
    if (m_view) engine::GameObject::Destroy(m_view);
    m_view.reset();
    m_uiLoadProgress.reset();
    m_lastProgress = 0;
}

void CLoadSlider::UpdateProgressReal(float value) {
    m_lastProgress = value;
    if (m_uiLoadProgress) m_uiLoadProgress->UpdateProgressReal(value);
}

void CLoadSlider::UpdateProgress(float value) {
    m_lastProgress = value;
    if (m_uiLoadProgress) m_uiLoadProgress->updateProgress(value);
}

void CLoadSlider::UpdateProgress(double current, double total, float rate) {
    float v = m_lastProgress;
    if (total > 0) {
        const double fraction = current / total * rate;
        // With m_lastProgress at 0.5, 30 of 100 at rate 1 gives 0.3 and the bar stays at 0.5,
        // while 80 of 100 gives 0.8. The other two setters overwrite m_lastProgress, so they can
        // lower this floor.
        v = fraction > 1 ? 1.0f : std::max(static_cast<float>(fraction), m_lastProgress);
    }
    m_lastProgress = v;
    if (m_uiLoadProgress) m_uiLoadProgress->updateProgress(v);
}

void CLoadSlider::ResetProgress() {
    m_lastProgress = 0;
    if (m_uiLoadProgress) m_uiLoadProgress->ResetProgress();
}
