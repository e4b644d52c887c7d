#pragma once
// Plays the named sound through the sound manager when its widget is clicked.

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class CButtonVoice : public engine::SwitchableComponent {
public:
    std::string voiceName;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<CButtonVoice>& f);
};
