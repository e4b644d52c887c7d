#pragma once
// A marker component with no behaviour of its own.

#include "engine/SwitchableComponent.h"

class UITimeAxis : public engine::SwitchableComponent {};
