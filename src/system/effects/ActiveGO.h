#pragma once
// One object of an Efx_SetActive list and when it appears.

#include "engine/GameObject.h"

struct ActiveGO {
    engine::Ref<engine::GameObject> go;
    float deltaTime = 0;  // seconds after the start
};
