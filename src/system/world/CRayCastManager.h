#pragma once
// The ray-pick manager. Least form: only its instance getter.

#include "engine/Behaviour.h"

class CRayCastManager : public engine::Behaviour {
public:
    static engine::Ref<CRayCastManager> g_instance;
    // Added to the main camera's object when missing.
    static CRayCastManager* getInstance();
};
