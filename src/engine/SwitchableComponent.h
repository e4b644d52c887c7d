#pragma once

#include "engine/Component.h"

namespace engine {

// A component that can be switched on and off. OnEnable/OnDisable fire on
// the edges of (enabled AND object active in the hierarchy).
class SwitchableComponent : public Component {
public:
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    void CopyFrom(const Component& source) override;
};

}  // namespace engine
