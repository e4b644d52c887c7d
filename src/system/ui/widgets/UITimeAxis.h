#pragma once
// A marker component with no behaviour of its own.

#include "engine/Behaviour.h"

class UITimeAxis : public engine::Behaviour {};
