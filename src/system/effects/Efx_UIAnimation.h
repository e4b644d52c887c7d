#pragma once
// A marker component of UI effect templates; it does nothing.

#include "engine/SwitchableComponent.h"

class Efx_UIAnimation : public engine::SwitchableComponent {};
