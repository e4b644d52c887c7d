#pragma once
// Raises a script event with a parameter text when its timeline starts.

#include <string>

#include "system/effects/BaseEffect.h"

class Efx_EventCall : public BaseEffect {
public:
    std::string m_strEventID;
    std::string m_strParamSet;

    void onEffectPlay() override;

    static void DeclareFields(engine::Fields<Efx_EventCall>& f);
};
