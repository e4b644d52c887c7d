/*
 * Flips the enabled flag and lets the inherited RefreshState act on it, on real changes only.
 */
#include "engine/SwitchableComponent.h"

namespace engine {

void SwitchableComponent::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    RefreshState();
}

void SwitchableComponent::CopyFrom(const Component& source) { Component::CopyFrom(source); }

}  // namespace engine
