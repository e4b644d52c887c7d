/*
 * Holds a light's settings behind getters and setters that store what they are given, with no
 * clamping, so a negative range is kept as it is. A static declaration lists the fields for
 * documents, and the copy override adds the type to what the base class copies.
 */
#pragma once

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Color.h"
#include "engine/SwitchableComponent.h"

namespace engine {

// ReadLightType casts document numbers straight to these values, so renumbering would change what
// stored lights mean.
enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// Lights only hold their values; nothing is lit.
class Light : public SwitchableComponent {
public:
    LightType GetType() const { return m_type; }
    void SetType(LightType t) { m_type = t; }
    float GetIntensity() const { return m_intensity; }
    void SetIntensity(float i) { m_intensity = i; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float GetRange() const { return m_range; }
    void SetRange(float r) { m_range = r; }
    float GetSpotAngle() const { return m_spotAngle; }
    void SetSpotAngle(float a) { m_spotAngle = a; }
    LightShadows GetShadows() const { return m_shadows; }
    void SetShadows(LightShadows s) { m_shadows = s; }
    int32_t GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(int32_t m) { m_cullingMask = m; }

    static void DeclareFields(Fields<Light>& f);
    void CopyFrom(const Component& source) override;

private:
    // The default is 1, not the enum's zero, which is Spot.
    LightType m_type = LightType::Directional;
    float m_intensity = 1.0f;
    Color m_color = Color::white();
    float m_range = 10.0f;
    float m_spotAngle = 30.0f;
    LightShadows m_shadows = LightShadows::None;
    // All 32 bits are set, one for each layer.
    int32_t m_cullingMask = -1;
};

}  // namespace engine
