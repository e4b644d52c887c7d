#pragma once
// Cuts a long text into pages that fit its label, each next page starting
// addWordsNum characters (UTF-16 units) before the previous one ended.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/text/UILabel.h"

class UI_FictionLabelSet : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UI_FictionLabelSet>& f);

    engine::Ref<toolkit::UILabel> uiLabel;
    std::string strOut;
    int textType = 1;
    int addWordsNum = 20;
    int allPages = 0;
    std::vector<std::string> contentArr;

    void checkWordsOutWrap(const std::string& str, int type);
    void clear();

protected:
    void Awake() override;
};
