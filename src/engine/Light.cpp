/*
 * Ties a light's document fields to its members and setters, and copies a light's type from
 * another component. The type needs its own reader because it has two accepted spellings.
 */
#include "engine/Light.h"

#include "engine/ComponentFields.h"
#include "engine/JsonFields.h"

namespace engine {

namespace {

// Documents give the type by name or by number.
bool ReadLightType(const nlohmann::json& v, LightType& out) {
    // A string is matched exactly, case included, and an unknown one fails without being tried as
    // a number.
    std::string s;
    if (JsonFields::ReadString(v, s)) {
        if (s == "Directional")
            out = LightType::Directional;
        else if (s == "Point")
            out = LightType::Point;
        else if (s == "Spot")
            out = LightType::Spot;
        else
            return false;
        return true;
    }
    int i = 0;
    // The range test keeps the cast within the enum: 0 is Spot, 1 Directional, 2 Point.
    if (!JsonFields::ReadInt(v, i) || i < 0 || i > 2) return false;
    out = static_cast<LightType>(i);
    return true;
}

}  // namespace

void Light::DeclareFields(Fields<Light>& f) {
    f.Custom("type",
             [](Light& l, const nlohmann::json& v) {
                 LightType t;
                 // Failing before SetType leaves the light's present type untouched.
                 if (!ReadLightType(v, t)) return false;
                 l.SetType(t);
                 return true;
             })
        .Field("intensity", &Light::m_intensity, &Light::SetIntensity)
        .Field("color", &Light::m_color, &Light::SetColor)
        .Field("range", &Light::m_range, &Light::SetRange)
        .Field("spotAngle", &Light::m_spotAngle, &Light::SetSpotAngle)
        .Field("shadows", &Light::m_shadows, &Light::SetShadows)
        .Field("cullingMask", &Light::m_cullingMask, &Light::SetCullingMask)
        .LayerMaskField();
}

void Light::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The type's Custom entry names no member, so it is copied here; a source that is no Light
    // leaves it alone.
    if (const auto* l = dynamic_cast<const Light*>(&source)) m_type = l->m_type;
}

}  // namespace engine
