#pragma once
// Repeating press: "START" at the press and again every firstTime seconds
// during the first overTime seconds of the hold, every secondntTime seconds
// after that; "END" on release. Press messages are counted as for CPress.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

class CContinuePress : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CContinuePress>& f);

    std::string pressEventID;
    float firstTime = 0;
    float secondntTime = 0;
    float overTime = 0;

    bool m_bPress = false;
    bool isUse = false;
    bool isOver = false;
    engine::Ref<engine::Transform> m_transform;
    float currentTime = 0;
    float currentOver = 0;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void OnEnable() override { m_bPress = false; }
    void Update() override;
};
