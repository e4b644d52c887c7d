/*
 * Switches a component on or off, refreshing its state only when the value really changes.
 */
#include "engine/Behaviour.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    RefreshState();
}

void Behaviour::CopyFrom(const Component& source) { Component::CopyFrom(source); }

}  // namespace engine
