#pragma once
// One entry of an open choice list.

#include <string>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UIChoiceList.h"

namespace toolkit {

class UIChoiceEntry : public engine::Component {
public:
    static void DeclareFields(engine::Fields<UIChoiceEntry>& f);
    engine::Ref<UIChoiceList> list;
    std::string item;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};

}  // namespace toolkit
