#pragma once
// The battle screen's skill wheel: its direct children (the buttons) sit on
// an arc; arrows beside it tell whether it can turn further; presses,
// releases, clicks and double clicks of wired buttons reach script
// callbacks with the button's number.

#include <functional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

class UISkillButtonSystem : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UISkillButtonSystem>& f);

    using sDelegate = std::function<void(int)>;

    sDelegate EventCall_SkillBtn_Press;
    sDelegate EventCall_SkillBtn_PressRelease;
    sDelegate EventCall_SkillBtn_Click;
    sDelegate EventCall_SkillBtn_Click_Double;
    engine::Ref<engine::GameObject> gBtn;
    std::vector<engine::Ref<engine::Transform>> gList;
    engine::Vector3 centerPos;
    int value = 90;
    int start_angle = 90;
    float distance = 160;
    int int_angle = 30;
    engine::Ref<engine::GameObject> goArrowDown;
    engine::Ref<engine::GameObject> goArrowUp;

    int listActiveCount() const;
    void AddBtnEventsPress(int pStart, int pNum);
    void AddBtnEventsClick(int pStart, int pNum);
    void AddBtnEventsClickDouble(int pStart, int pNum);
    // Lays gList out on the arc.
    void Arrange();
    // The number a button reports: its name's number plus 1.
    static int ButtonNumber(engine::GameObject* button);

protected:
    void Start() override;
    void Update() override;

private:
    enum class Wire { Press, Click, Double };
    void Wire(int pStart, int pNum, Wire kind);
    engine::GameObject* Button(int i) const;
};
