#pragma once
// On a label: shows the text of its key in the current language and follows
// language changes (see UITextTable).

#include <string>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/text/UITextTable.h"

namespace toolkit {

class UILocalizedLabel : public engine::Behaviour {
public:
    std::string key;
    // Shows the key's text on the label of this object.
    void Refresh();
    // Refreshes every enabled localized label (the language changed).
    static void RefreshAll();
    static void DeclareFields(engine::Fields<UILocalizedLabel>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace toolkit
