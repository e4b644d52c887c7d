#include "system/ui/widgets/CDManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "system/core/util/Util.h"

// The slider and the label are found when it starts; a template sets the skill
// and its times.
void CDManager::DeclareFields(engine::Fields<CDManager>& f) {
    f.Field("skillID", &CDManager::skillID).Field("cdTime", &CDManager::cdTime).Field("endTime", &CDManager::endTime);
}

void CDManager::Start() {
    sdrPro = GetComponent<toolkit::UISlider>();
    lblNum = GetGameObject()->GetComponentInChildren<toolkit::UILabel>();
}

void CDManager::Update() { Refresh(Util::getMs()); }

void CDManager::Refresh(int64_t nowMs) {
    if (skillID != 0 && endTime >= 1 && nowMs < endTime) {
        // An end time far ahead must not wrap to a negative count.
        leftTime = static_cast<int>(std::min<int64_t>(endTime - nowMs, std::numeric_limits<int>::max()));
        const float share = cdTime != 0 ? static_cast<float>(leftTime) / static_cast<float>(cdTime) : 1.0f;
        if (sdrPro) sdrPro->SetValue(share);
        if (lblNum) lblNum->SetText(std::to_string(leftTime / 1000 + 1));
        return;
    }
    if (sdrPro) sdrPro->SetValue(0);
    if (lblNum) lblNum->SetText("");
}
