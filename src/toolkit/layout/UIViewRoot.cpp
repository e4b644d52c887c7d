/*
 * Matches a UI root's local scale to the height of its virtual screen and keeps a registry of the
 * enabled roots. Awake applies the scale first and Update checks it again each frame, so a changed
 * setting or screen height is picked up without a call.
 */
#include "toolkit/layout/UIViewRoot.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "toolkit/UIKit.h"

namespace toolkit {

namespace {
// The function-local static is built on first use. It holds plain pointers that own nothing, so
// OnDisable must take a root out again.
std::vector<UIViewRoot*>& Roots() {
    static std::vector<UIViewRoot*> roots;
    return roots;
}
}  // namespace

const std::vector<UIViewRoot*>& UIViewRoot::list() { return Roots(); }

int UIViewRoot::activeHeight() const {
    // The floor of 2 keeps the divisor in pixelSizeAdjustment above zero and the scale at most 1.
    if (scalingStyle == Scaling::PixelPerfect) return std::max(2, engine::Screen::GetHeight());
    return std::max(2, manualHeight);
}

float UIViewRoot::pixelSizeAdjustment() const { return 2.0f / static_cast<float>(activeHeight()); }

void UIViewRoot::UpdateScale() {
    const float s = pixelSizeAdjustment();
    const engine::Vector3 want(s, s, s);
    // Writes only on a difference, so an unchanged root does not touch its transform every frame.
    if (!(GetTransform()->GetLocalScale() == want)) GetTransform()->SetLocalScale(want);
}

engine::Transform* UIViewRoot::GetContainer(std::string_view name) {
    if (engine::Transform* t = GetTransform()->Find(name)) return t;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(std::string(name));
    UIKit::Attach(go.get(), GetTransform());
    return go->GetTransform();
}

void UIViewRoot::Awake() { UpdateScale(); }

void UIViewRoot::OnEnable() {
    // The search keeps a root from being listed twice.
    if (std::find(Roots().begin(), Roots().end(), this) == Roots().end()) Roots().push_back(this);
}

void UIViewRoot::OnDisable() {
    auto& l = Roots();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void UIViewRoot::Update() { UpdateScale(); }

void UIViewRoot::DeclareFields(engine::Fields<UIViewRoot>& f) {
    f.Field("scalingStyle", &UIViewRoot::scalingStyle).Field("manualHeight", &UIViewRoot::manualHeight);
}

}  // namespace toolkit
