#pragma once
// A click on a link of the own label raises textLinkEvent with the link's
// URL through the gateway.

#include <memory>
#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/text/UILabel.h"

class CMonUIManager;

class CLinkEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CLinkEvent>& f);

    std::string textLinkEvent = "TEXT_LINK_EVENT";
    engine::Ref<toolkit::UILabel> lbl;
    std::shared_ptr<CMonUIManager> m_UIManager;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
};
