#pragma once
// Shows listed objects one by one at their times after its start, and hides
// them all again when it stops.

#include <vector>

#include "system/effects/ActiveGO.h"
#include "system/effects/BaseEffect.h"

class Efx_SetActive : public BaseEffect {
public:
    std::vector<ActiveGO> agoSet;
    float lifeTime = 10;
    bool IsDisableWhileDone = false;
    bool isReStart = false;

    void stop() override;
    void onEffectPlay() override;
    void onUpdate() override;

    static void DeclareFields(engine::Fields<Efx_SetActive>& f);
    void CopyFrom(const engine::Component& source) override;
    void RemapReferences(const engine::ReferenceMap& map) override;

protected:
    void Start() override { stop(); }
    void OnDisable() override { stop(); }

private:
    float m_clock = 0;
};
