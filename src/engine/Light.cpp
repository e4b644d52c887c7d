#include "engine/Light.h"

namespace engine {

void Light::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    if (const auto* l = dynamic_cast<const Light*>(&source)) {
        m_type = l->m_type;
        m_intensity = l->m_intensity;
        m_color = l->m_color;
        m_range = l->m_range;
        m_spotAngle = l->m_spotAngle;
        m_shadows = l->m_shadows;
        m_cullingMask = l->m_cullingMask;
    }
}

}  // namespace engine
