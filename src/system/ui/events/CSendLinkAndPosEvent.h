#pragma once
// A click on a link of the own label raises textLinkEvent with
// "url,x,y,z", the position of the last touch that began.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "toolkit/text/UILabel.h"

class CSendLinkAndPosEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CSendLinkAndPosEvent>& f);

    std::string textLinkEvent = "TEXT_LINK_POS_EVENT";
    bool triggerByThis = true;
    engine::Ref<toolkit::UILabel> mLabel;
    engine::Vector3 mClickPos;

    // A float in its general text form (up to 7 significant digits).
    static std::string FloatText(float f);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;
};
