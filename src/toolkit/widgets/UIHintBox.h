#pragma once
// A hint shown near the pointer: UIHintSource on a widget asks for it after
// the pointer rested `delay` seconds (unscaled) on the widget, and any press
// or hover end hides it. The last enabled UIHintBox is the one shown; its
// label (on its object or a child) takes the text.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"

namespace toolkit {

class UILabel;

class UIHintBox : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UIHintBox>& f);
    static UIHintBox* instance();
    // Shows text at a world point (empty text hides).
    static void Show(const std::string& text, engine::Vector3 world);
    static void Hide();
    static bool isShown();
    engine::Vector3 offset{0, -20, 0};
    const std::string& text() const { return mText; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(const std::string& text, engine::Vector3 world);
    std::string mText;
};

}  // namespace toolkit
