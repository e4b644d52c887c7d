#pragma once
// Editor-time helper on a view template: renames the objects whose names
// match a pattern, numbering them ("#" is the running number). Disables
// itself when the game runs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CViewNameTool : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CViewNameTool>& f);

    std::vector<std::string> matchName;
    std::vector<std::string> formatName;
    int32_t startIndex = 1;

    void rename();

protected:
    void Start() override;
};
