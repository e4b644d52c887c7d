/*
 * Lays out the wheel's buttons, shows the arrows according to its rotation and turns button input
 * into numbered callbacks. Start gathers the children, arranges them once and looks for the arrows
 * under the parent; Update then follows the local z angle. Wiring is separate: the AddBtnEvents
 * methods go through Wire, which finds buttons by name and hooks handlers to them.
 */
#include "system/ui/widgets/UISkillButtonSystem.h"

#include <cmath>
#include <string>

#include "engine/ComponentFields.h"
#include "system/core/util/UtilGameObject.h"
#include "system/ui/events/CDoubleClick.h"
#include "system/core/util/UtilObject.h"
#include "toolkit/input/UIEventSink.h"

void UISkillButtonSystem::DeclareFields(engine::Fields<UISkillButtonSystem>& f) {
    // Set on the screen that carries it.
    f.Field("gBtn", &UISkillButtonSystem::gBtn)
        .Field("gList", &UISkillButtonSystem::gList)
        .Field("goArrowDown", &UISkillButtonSystem::goArrowDown)
        .Field("goArrowUp", &UISkillButtonSystem::goArrowUp);
    f.Field("value", &UISkillButtonSystem::value)
        .Field("start_angle", &UISkillButtonSystem::start_angle)
        .Field("distance", &UISkillButtonSystem::distance)
        .Field("int_angle", &UISkillButtonSystem::int_angle);
}

namespace {
// Angles read back from a rotation are seldom exact, so 0.0005 counts as 0 while 0.01 does not.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
}  // namespace

void UISkillButtonSystem::Start() {
    // This and the refill of gList replace whatever the screen had set in those fields.
    gBtn = engine::Ref<engine::GameObject>(GetGameObject());
    gList.clear();
    engine::Transform* t = GetTransform();
    for (int i = 0; i < t->GetChildCount(); ++i) gList.emplace_back(t->GetChild(i));
    Arrange();
    engine::GameObject* parent = GetGameObject()->GetParentObject();
    goArrowDown = parent ? UtilGameObject::FindChild(parent, "arrowsLeft") : nullptr;
    goArrowUp = parent ? UtilGameObject::FindChild(parent, "arrowsRight") : nullptr;
}

void UISkillButtonSystem::Arrange() {
    for (auto& entry : gList) {
        // An empty entry is passed over before the angle advances, so it leaves no gap on the arc.
        if (!entry) continue;
        // 3.14, as the screens were laid out with.
        const double a = start_angle * 3.14 / 180;
        // With the defaults the first button sits near (0, 160) at 90 degrees and the second near
        // (-80, 139) at 120.
        entry->SetLocalPosition({centerPos.x + distance * static_cast<float>(std::cos(a)),
                                 centerPos.y + distance * static_cast<float>(std::sin(a)), 0});
        start_angle += int_angle;
    }
    // start_angle doubles as the running angle: three buttons take it from 90 to 180. Put back to
    // value, it keeps the next Arrange from starting where this one stopped.
    start_angle = value;
}

void UISkillButtonSystem::Update() {
    const float z = GetTransform()->GetLocalEulerAngles().z;
    if (goArrowDown) {
        // One orientation can be read as 0 or 360, and below as -120 or 240, so both forms are
        // tested. At either end of the turn the matching arrow goes off.
        const bool on = !Near(z, 0) && !Near(z, 360);
        if (goArrowDown->GetActiveSelf() != on) goArrowDown->SetActive(on);
    }
    if (goArrowUp) {
        const bool on = !Near(z, -120) && !Near(z, 240);
        if (goArrowUp->GetActiveSelf() != on) goArrowUp->SetActive(on);
    }
}

int UISkillButtonSystem::listActiveCount() const {
    int n = 0;
    // Empty entries and inactive buttons are not counted.
    for (const auto& t : gList) n += t && t->GetGameObject()->GetActiveSelf() ? 1 : 0;
    return n;
}

int UISkillButtonSystem::ButtonNumber(engine::GameObject* button) {
    std::string name = button->GetName();
    // "ui_btn3" is cut down to "3" and reported as 4.
    for (size_t p = name.find("ui_btn"); p != std::string::npos; p = name.find("ui_btn")) name.erase(p, 6);
    return UtilObject::ToInt32(script::Value(name)) + 1;
}

// Needs gBtn, which Wire fills in first. Gives null when no object has the name, and Wire then
// skips that number.
engine::GameObject* UISkillButtonSystem::Button(int i) const {
    const std::string name = "ui_btn" + std::to_string(i);
    engine::Transform* under = gBtn->GetTransform();
    // Button 0 stands beside the wheel.
    if (i == 0) under = under->GetParent();
    engine::Transform* t = under ? under->Find(name) : nullptr;
    return t ? t->GetGameObject() : nullptr;
}

// Covers pStart up to pStart + pNum - 1: (1, 3) wires ui_btn1 to ui_btn3, which report 2, 3 and 4.
// A pNum of 0 wires nothing.
void UISkillButtonSystem::Wire(int pStart, int pNum, enum Wire kind) {
    // Wiring may come before Start has set this.
    if (!gBtn) gBtn = engine::Ref<engine::GameObject>(GetGameObject());
    engine::Ref<UISkillButtonSystem> self(this);
    for (int i = pStart; i < pStart + pNum; ++i) {
        engine::GameObject* button = Button(i);
        if (!button) continue;
        // Each wiring adds a component of its own; an existing one is not reused.
        if (kind == Wire::Double) {
            // The double click is timed by a CDoubleClick on the button, in
            // scaled game time, like any other double-click button.
            auto clicks = button->AddComponent<CDoubleClick>();
            clicks->onDoubleClick = [self](engine::GameObject* go) {
                if (self && self->EventCall_SkillBtn_Click_Double)
                    self->EventCall_SkillBtn_Click_Double(ButtonNumber(go));
            };
            continue;
        }
        auto sink = button->AddComponent<toolkit::UIEventSink>();
        if (kind == Wire::Press) {
            sink->onPress = [self](engine::GameObject* go, bool pressed) {
                if (!self) return;
                // One handler serves both events: pressed picks the press callback, otherwise the
                // release one.
                const sDelegate& call =
                    pressed ? self->EventCall_SkillBtn_Press : self->EventCall_SkillBtn_PressRelease;
                if (call) call(ButtonNumber(go));
            };
        } else {
            sink->onClick = [self](engine::GameObject* go) {
                if (self && self->EventCall_SkillBtn_Click) self->EventCall_SkillBtn_Click(ButtonNumber(go));
            };
        }
    }
}

// A button that needs both presses and clicks takes a call to each method.
void UISkillButtonSystem::AddBtnEventsPress(int pStart, int pNum) { Wire(pStart, pNum, Wire::Press); }
void UISkillButtonSystem::AddBtnEventsClick(int pStart, int pNum) { Wire(pStart, pNum, Wire::Click); }
void UISkillButtonSystem::AddBtnEventsClickDouble(int pStart, int pNum) { Wire(pStart, pNum, Wire::Double); }
