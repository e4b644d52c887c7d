#pragma once
// An on/off control; toggles sharing a group number act as radio buttons.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/input/UIDelegate.h"

namespace toolkit {

class UIToggle : public engine::SwitchableComponent {
public:
    static std::string m_strLuaFnOpen;
    static UIToggle* current;
    static const std::vector<UIToggle*>& list();
    // The toggle of the group that is on, or null.
    static UIToggle* GetActiveToggle(int group);

    int group = 0;
    bool startsActive = false;
    // A group may be left with none on.
    bool optionCanBeNone = false;
    engine::Ref<engine::GameObject> activeSprite;  // shown while on
    UIDelegate onChange;
    std::string targetKey;
    std::string eventID;

    bool value() const { return mStarted ? mIsActive : startsActive; }
    // Before Start the value only becomes the starting state; after it, a
    // toggle that is on in a group that may not be empty refuses to go off.
    virtual void SetValue(bool on);
    void Set(bool on, bool notify = true);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIToggle>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    bool mIsActive = false;
    bool mStarted = false;
};

}  // namespace toolkit
