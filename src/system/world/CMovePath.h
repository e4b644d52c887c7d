#pragma once
// The move-path checker. Least form: only its instance getter.

#include "engine/Behaviour.h"

class CMovePath : public engine::Behaviour {
public:
    static engine::Ref<CMovePath> g_instance;
    // Added to the main camera's object when missing.
    static CMovePath* getInstance();
};
