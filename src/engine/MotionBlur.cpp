/*
 * Loads and copies the pass's settings, and counts a pass when a rendered-frame call finds a
 * Camera on the same object.
 */
#include "engine/MotionBlur.h"

#include "engine/Camera.h"
#include "engine/ComponentFields.h"

namespace engine {

void MotionBlur::DeclareFields(Fields<MotionBlur>& f) {
    // The shader is a bundle's object or a findable shader by name.
    f.Custom("shader",
             [](MotionBlur& m, const nlohmann::json& v) {
                 if (v.is_string()) {
                     m.shader = Shader::Find(v.get<std::string>());
                     // A name that finds nothing leaves shader empty and reports failure.
                     return bool(m.shader);
                 }
                 return BundleRefs::Read(v, m.shader);
             })
        .Field("blurAmount", &MotionBlur::blurAmount)
        .Range(0, 0.92)
        .Field("extraBlur", &MotionBlur::extraBlur);
}

void MotionBlur::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The pass count is not carried over here.
    shader = static_cast<const MotionBlur&>(source).shader;
}

void MotionBlur::OnCameraRendered() {
    if (GetComponent<Camera>()) ++m_passes;
}

}  // namespace engine
