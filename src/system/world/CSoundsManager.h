#pragma once
// The sound manager. Least form: only its instance getter.

#include "engine/SwitchableComponent.h"

class CSoundsManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CSoundsManager> g_instance;
    // Added to the main camera's object when missing.
    static CSoundsManager* getInstance();
};
