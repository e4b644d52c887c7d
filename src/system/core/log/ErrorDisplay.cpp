#include "system/core/log/ErrorDisplay.h"

#include "system/core/log/ConsoleGui.h"

void ErrorDisplay::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    if (type != engine::LogType::Error) return;
    m_logs += logString + "\n";
    if (!stackTrace.empty()) m_logs += "stackTrace:" + stackTrace;
}

void ErrorDisplay::OnEnable() {
    engine::Ref<ErrorDisplay> self(this);
    engine::Log::SetLogHandler([self](engine::LogType type, const std::string& message, const std::string& stack) {
        // The slot also carries the engine's own output; keep it.
        engine::Log::GetDefaultLogHandler()(type, message, stack);
        if (self) self->HandleLog(message, stack, type);
    });
}

void ErrorDisplay::OnDisable() { engine::Log::SetLogHandler(nullptr); }

void ErrorDisplay::OnGUI() {
    if (!Log) return;
    m_scroll = ConsoleGui::BeginScrollView(m_scroll, false, false);
    ConsoleGui::Label(m_logs);
    ConsoleGui::EndScrollView();
}
