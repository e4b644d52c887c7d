#pragma once
// Press and hold: "START" once the press has lasted pressTime, "END" on its
// release after that, "CLICK" on clickEventID for a shorter press. Press
// messages are counted: the first begins a press, the next ends it.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

class CPress : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CPress>& f);

    std::string pressEventID;
    std::string clickEventID;
    float pressTime = 0;

    bool m_bPress = false;
    engine::Ref<engine::Transform> m_transform;
    float currentTime = 0;
    bool isSend = false;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void OnEnable() override { m_bPress = false; }
    void Update() override;
};
