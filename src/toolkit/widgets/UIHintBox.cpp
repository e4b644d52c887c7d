/*
 * Keeps a list of the enabled hint boxes and sends the static calls to the one enabled last; with
 * none enabled those calls do nothing. Empty text is the hidden state: Hide shows an empty text
 * and isShown only tests for one. Disabling the newest box makes the one enabled before it the
 * target again.
 */
#include "toolkit/widgets/UIHintBox.h"

#include <algorithm>
#include <vector>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

void UIHintBox::DeclareFields(engine::Fields<UIHintBox>& f) { f.Field("offset", &UIHintBox::offset); }

namespace {
std::vector<UIHintBox*>& Boxes() {
    static std::vector<UIHintBox*> boxes;
    return boxes;
}
}  // namespace

UIHintBox* UIHintBox::instance() { return Boxes().empty() ? nullptr : Boxes().back(); }

void UIHintBox::OnEnable() {
    // The search keeps a box from being listed twice.
    if (std::find(Boxes().begin(), Boxes().end(), this) == Boxes().end()) Boxes().push_back(this);
}

void UIHintBox::OnDisable() {
    auto& b = Boxes();
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
}

void UIHintBox::Show(const std::string& text, engine::Vector3 world) {
    if (UIHintBox* b = instance()) b->Set(text, world);
}

void UIHintBox::Hide() { Show({}, {}); }

bool UIHintBox::isShown() {
    UIHintBox* b = instance();
    return b && !b->mText.empty();
}

void UIHintBox::Set(const std::string& text, engine::Vector3 world) {
    mText = text;
    engine::Ref<UILabel> label = GetGameObject()->GetComponentInChildren<UILabel>(true);
    if (label) {
        label->SetText(text);
        label->SetAlpha(text.empty() ? 0.0f : 1.0f);
    }
    // Hiding leaves the box where it is; only a visible text moves it.
    if (text.empty()) return;
    engine::Transform* t = GetTransform();
    engine::Transform* parent = t->GetParent();
    // offset is added after the conversion, so it counts in the parent's local units, not in world
    // units.
    const engine::Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    t->SetLocalPosition(local + offset);
}

}  // namespace toolkit
