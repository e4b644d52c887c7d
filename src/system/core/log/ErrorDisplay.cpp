/*
 * Gathers error messages into one growing text while the component is enabled and draws that text
 * on each GUI pass when Log is on. OnEnable takes the listener slot and OnDisable gives it back.
 */
#include "system/core/log/ErrorDisplay.h"

#include "engine/ComponentFields.h"
#include "system/core/log/ConsoleGui.h"
#include "system/core/log/ConsoleLogSlot.h"

void ErrorDisplay::DeclareFields(engine::Fields<ErrorDisplay>& f) { f.Field("Log", &ErrorDisplay::Log); }

void ErrorDisplay::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    // Exception is a separate type, so it is dropped here along with warnings and plain lines.
    if (type != engine::LogType::Error) return;
    m_logs += logString + "\n";
    if (!stackTrace.empty()) m_logs += "stackTrace:" + stackTrace;
}

void ErrorDisplay::OnEnable() { ConsoleLogSlot::Take(this, &ErrorDisplay::HandleLog); }

void ErrorDisplay::OnDisable() { ConsoleLogSlot::Release(); }

void ErrorDisplay::OnImmediateGui() {
    if (!Log) return;
    // The returned position is stored so that the view keeps its place between passes.
    m_scroll = ConsoleGui::BeginScrollView(m_scroll, false, false);
    ConsoleGui::Label(m_logs);
    ConsoleGui::EndScrollView();
}
