#pragma once
// A skill cool-down view: a slider and a seconds label counting down to an
// end time (milliseconds since 1970).

#include <cstdint>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISlider.h"

class CDManager : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CDManager>& f);
    engine::Ref<toolkit::UISlider> sdrPro;
    engine::Ref<toolkit::UILabel> lblNum;
    int skillID = 0;
    int cdTime = 0;
    int64_t endTime = 0;
    int leftTime = 0;

    void SetSkill(int id, int cdMs) {
        skillID = id;
        cdTime = cdMs;
    }
    void SetEndTime(int64_t endMs) { endTime = endMs; }
    // One frame's view at `nowMs` (Update uses the clock).
    void Refresh(int64_t nowMs);

protected:
    void Start() override;
    void Update() override;
};
