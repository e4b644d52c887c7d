#pragma once
// The on-phone console: collects log, warning and error messages (through
// the engine's one log-listener slot), shows them on request in three
// coloured lists, and writes every error and exception with its stack trace
// to "outLog.txt" in the writable data folder.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Log.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"
#include "system/core/log/LogData.h"

class ShowDebugInPhone : public engine::SwitchableComponent {
public:
    std::vector<LogData> logDatas, errorDatas, warningDatas;
    // Texts waiting for the file; shared by every console.
    static std::vector<std::string> mWriteTxt;
    engine::Vector2 uiLog, uiError, uiWarning;
    bool open = false, showStack = false, showLog = false, showError = false, showWarning = false;
    std::string outpath;

    void HangleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnImmediateGui() override;

private:
    void DrawList(std::vector<LogData>& list, engine::Vector2& scroll, const engine::Color& color);
};
