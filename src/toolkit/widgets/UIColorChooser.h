#pragma once
// A colour chooser on a UITexture widget with a hit box: it draws a square
// of colours into a texture of its own and picks the colour under the
// pointer on a press and while dragging (points outside are taken to the
// nearest edge). Across, the hue runs once round from red to red; up the
// lower half the value rises from black to the full hue, up the upper half
// the saturation falls from the full hue to white. `selectionMarker`, when
// set, is moved onto the point picked; onChange runs after every change of
// the value, with `current` naming the chooser.

#include "engine/Color.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/widgets/UITexture.h"

namespace toolkit {

class UIColorChooser : public engine::SwitchableComponent {
public:
    static constexpr int kMaxResolution = 1024;
    static UIColorChooser* current;

    // Width and height of the drawn texture, in pixels (2 to kMaxResolution).
    int resolution = 64;
    engine::Ref<engine::Transform> selectionMarker;
    UIDelegate onChange;

    engine::Color value() const { return mValue; }
    // Marks the point whose colour is nearest; onChange when it differs.
    void SetValue(engine::Color c);
    // The point marked, 0..1 from the left and from the bottom.
    engine::Vector2 selection() const { return mSelection; }
    // Takes the colour at that point (clamped into the square).
    void Select(engine::Vector2 point);
    // The same for a world point on the widget's plane; false without the widget.
    bool SelectAt(engine::Vector3 world);
    PixelTexture* texture() const { return mTexture.get(); }
    // Draws the square again (after a change of resolution).
    void Redraw();

    // The colour at a point of the square (clamped into it).
    static engine::Color Sample(engine::Vector2 point);
    // The point whose colour is nearest to c (its alpha ignored).
    static engine::Vector2 FindPoint(engine::Color c);
    // Hue, saturation and value all 0..1.
    static engine::Color FromHSV(float h, float s, float v);
    static void ToHSV(engine::Color c, float* h, float* s, float* v);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIColorChooser>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    void PlaceMarker();
    void Changed();
    bool PointerOnWidget(engine::Vector3* world) const;
    engine::Ref<UITexture> mWidget;
    engine::Ref<PixelTexture> mTexture;
    engine::Color mValue = engine::Color::white();
    engine::Vector2 mSelection{0, 1};
    bool mPressed = false;
};

}  // namespace toolkit
