/*
 * Animates the level bars by counting mInterval down each frame and picking a new level and
 * interval when it runs out; it starts at 0, so the first Update already picks.
 */
#include "system/platform/CVoiceSignAnim.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void CVoiceSignAnim::Update() {
    if (mInterval <= 0) {
        mInterval = std::uniform_real_distribution<float>(INTERVAL_MIN, INTERVAL_MAX)(m_random);
        // The upper level is left out: never all the bars.
        mLevel = std::uniform_int_distribution<int32_t>(LEVEL_MIN, LEVEL_MAX - 1)(m_random);
        engine::Transform* t = GetTransform();
        for (int i = 1; t && i <= t->GetChildCount(); ++i) {
            engine::Transform* child = t->GetChild(i - 1);
            // Level 3 shows children 0 to 2 and hides the rest.
            if (child && child->GetGameObject()) child->GetGameObject()->SetActive(i <= mLevel);
        }
    }
    mInterval -= engine::Time::GetDeltaTime();
}
