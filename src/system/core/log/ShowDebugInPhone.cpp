/*
 * Sorts incoming log messages into three lists, draws them on request, and appends errors and
 * exceptions to a text file. HangleLog fills the lists and also queues error texts in mWriteTxt,
 * which Update drains into the file once Start has set outpath. OnImmediateGui only reads the
 * lists, apart from the button that empties them.
 */
#include "system/core/log/ShowDebugInPhone.h"

#include <cstdio>
#include <filesystem>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "system/core/log/ConsoleGui.h"
#include "system/core/log/ConsoleLogSlot.h"

std::vector<std::string> ShowDebugInPhone::mWriteTxt;

void ShowDebugInPhone::Start() {
    outpath = engine::Application::GetPersistentDataPath() + "/outLog.txt";
    std::error_code ec;
    // The file starts afresh with each console; the error_code overload keeps a missing file from
    // throwing.
    std::filesystem::remove(outpath, ec);
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
}

void ShowDebugInPhone::OnEnable() { ConsoleLogSlot::Take(this, &ShowDebugInPhone::HangleLog); }

void ShowDebugInPhone::OnDisable() { ConsoleLogSlot::Release(); }

void ShowDebugInPhone::HangleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Exception:
            errorDatas.push_back(LogData::Init(logString, stackTrace));
            // Each error queues two entries, message then stack trace, and each becomes its own
            // line in the file.
            mWriteTxt.push_back(logString);
            mWriteTxt.push_back(stackTrace);
            break;
        case engine::LogType::Warning:
            warningDatas.push_back(LogData::Init(logString, stackTrace));
            break;
        case engine::LogType::Log:
            logDatas.push_back(LogData::Init(logString, stackTrace));
            break;
        // Asserts are neither listed nor written.
        case engine::LogType::Assert:
            break;
    }
}

void ShowDebugInPhone::Update() {
    if (errorDatas.empty() || outpath.empty()) return;
    std::error_code ec;
    // Must be asked before fopen, because mode "ab" creates a missing file and the byte-order mark
    // belongs only at the start of a new one.
    bool fresh = !std::filesystem::exists(outpath, ec);
    std::FILE* f = std::fopen(outpath.c_str(), "ab");
    if (!f) return;
    bool ok = true;
    if (fresh) ok = std::fwrite("\xEF\xBB\xBF", 1, 3, f) == 3;
    // Written texts leave the pending list one by one: a failed write keeps the rest.
    std::vector<std::string> copy = mWriteTxt;
    // Counts texts written in full. With three pending and the second failing, written is 1, so
    // one is erased and two wait for a later frame.
    size_t written = 0;
    for (const auto& text : copy) {
        if (!ok) break;
        std::string line = text + "\n";
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        if (ok) ++written;
    }
    std::fflush(f);
    std::fclose(f);
    mWriteTxt.erase(mWriteTxt.begin(), mWriteTxt.begin() + long(std::min(written, mWriteTxt.size())));
}

// The scroll reference is the caller's own member, so each list keeps its own position; every
// Begin call needs its matching End.
void ShowDebugInPhone::DrawList(std::vector<LogData>& list, engine::Vector2& scroll, const engine::Color& color) {
    ConsoleGui::BeginVertical("Box");
    ConsoleGui::SetColor(color);
    scroll = ConsoleGui::BeginScrollView(scroll, true, true);
    for (const auto& d : list) d.Show(showStack);
    ConsoleGui::EndScrollView();
    ConsoleGui::EndVertical();
}

void ShowDebugInPhone::OnImmediateGui() {
    // Sizes are shares of the screen: at 1000 by 500 the first button is 200 by 50 and the others
    // 150 by 50, so the open row asks for 950 of the width.
    const float H = float(engine::Screen::GetHeight());
    const float W = float(engine::Screen::GetWidth());
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    ConsoleGui::BeginHorizontal("Box");
    if (ConsoleGui::Button(">>Open", W * 0.2f, H * 0.1f)) {
        open = !open;
        // The lists are drawn whatever the state of open, so closing the menu has to switch them
        // off or they would stay on screen with no buttons to hide them.
        if (!open) showLog = showError = showWarning = false;
    }
    if (open) {
        if (ConsoleGui::Button("清理", W * 0.15f, H * 0.1f)) {
            logDatas.clear();
            errorDatas.clear();
            warningDatas.clear();
            showLog = showError = showWarning = false;
        }
        if (ConsoleGui::Button("显示堆栈", W * 0.15f, H * 0.1f)) showStack = !showStack;
        if (ConsoleGui::Button("显示log日志:" + flag(showLog), W * 0.15f, H * 0.1f)) showLog = !showLog;
        if (ConsoleGui::Button("显示error日志:" + flag(showError), W * 0.15f, H * 0.1f)) showError = !showError;
        if (ConsoleGui::Button("显示warning日志:" + flag(showWarning), W * 0.15f, H * 0.1f)) showWarning = !showWarning;
    }
    ConsoleGui::EndHorizontal();
    if (showLog) DrawList(logDatas, uiLog, engine::Color::white());
    if (showError) DrawList(errorDatas, uiError, engine::Color::red());
    if (showWarning) DrawList(warningDatas, uiWarning, engine::Color::yellow());
}
