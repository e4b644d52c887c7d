#pragma once
// The error list: collects error messages into one text (through the
// engine's log-listener slot) and shows it in a scrolling view while Log is on.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Vector2.h"

class ErrorDisplay : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<ErrorDisplay>& f);

    std::string m_logs;
    bool Log = false;
    engine::Vector2 m_scroll;

    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    void OnEnable() override;
    void OnDisable() override;
    void OnImmediateGui() override;
};
