/*
 * Shows a tip, adds up its time in Update, then empties the label and deactivates the object.
 */
#include "system/ui/widgets/CBottomTips.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void CBottomTips::Start() {
    m_transform = engine::Ref<engine::Transform>(GetTransform());
    if (!m_label) m_label = GetComponent<toolkit::UILabel>();
}

void CBottomTips::ShowTips(const std::string& text, float seconds) {
    GetGameObject()->SetActive(true);
    // Start may not have run yet when a tip is first shown, so the label is looked up here too.
    if (!m_label) m_label = GetComponent<toolkit::UILabel>();
    duration = seconds;
    m_flifeTime_buf = 0;
    if (m_label) m_label->SetText(text);
}

void CBottomTips::Update() {
    m_flifeTime_buf += engine::Time::GetDeltaTime();
    if (duration >= 0 && m_flifeTime_buf > duration) {
        if (m_label) m_label->SetText("");
        GetGameObject()->SetActive(false);
    }
}
