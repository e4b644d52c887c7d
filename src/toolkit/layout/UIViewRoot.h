#pragma once
// Top of a UI hierarchy: scales its children so that one unit is one pixel of
// a virtual screen of `manualHeight` pixels (or of the real screen), and
// holds the named container children views are placed under.

#include <string>
#include <string_view>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace toolkit {

class UIViewRoot : public engine::SwitchableComponent {
public:
    enum class Scaling { PixelPerfect, FixedSize };

    static const std::vector<UIViewRoot*>& list();

    Scaling scalingStyle = Scaling::FixedSize;
    int manualHeight = 720;
    // Height of the virtual screen in pixels.
    int activeHeight() const;
    // 2 / activeHeight: a camera of orthographic size 1 then shows it whole.
    float pixelSizeAdjustment() const;
    // Applies the scale now (Update does it every frame it changes).
    void UpdateScale();

    // The child of that name, made (unit scale, zero position, the root's
    // layer) when missing.
    engine::Transform* GetContainer(std::string_view name);

    static void DeclareFields(engine::Fields<UIViewRoot>& f);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace toolkit
