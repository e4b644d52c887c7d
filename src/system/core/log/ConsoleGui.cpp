/*
 * Stands in for a drawing GUI by appending every call to a list held in one shared state. Injected
 * presses and a scroll position flow the other way, as the results of Button and BeginScrollView.
 * The state has no lock and lasts until Reset.
 */
#include "system/core/log/ConsoleGui.h"

#include <algorithm>
#include <optional>

namespace {

struct State {
    std::vector<ConsoleGui::Call> calls;
    std::vector<std::string> presses;
    std::optional<engine::Vector2> scroll;
    engine::Color color = engine::Color::white();
};

State& S() {
    static State s;
    return s;
}

// Stores the colour current at the time of the call, so a later SetColor does not alter earlier
// entries.
void Record(std::string op, std::string text = {}, float w = 0, float h = 0) {
    ConsoleGui::Call c;
    c.op = std::move(op);
    c.text = std::move(text);
    c.width = w;
    c.height = h;
    c.color = S().color;
    S().calls.push_back(std::move(c));
}

}  // namespace

void ConsoleGui::BeginHorizontal(const std::string& style) { Record("BeginHorizontal", style); }
void ConsoleGui::EndHorizontal() { Record("EndHorizontal"); }
void ConsoleGui::BeginVertical(const std::string& style) { Record("BeginVertical", style); }
void ConsoleGui::EndVertical() { Record("EndVertical"); }

bool ConsoleGui::Button(const std::string& text, float width, float height) {
    Record("Button", text, width, height);
    auto& p = S().presses;
    // One queued press answers one call: after Press("Clear") twice, the next two Clear buttons
    // return true and the third false. A press with no matching button stays queued.
    auto it = std::find(p.begin(), p.end(), text);
    if (it == p.end()) return false;
    p.erase(it);
    return true;
}

engine::Vector2 ConsoleGui::BeginScrollView(engine::Vector2 position, bool alwaysShowHorizontal,
                                            bool alwaysShowVertical) {
    Record("BeginScrollView", std::string(alwaysShowHorizontal ? "h" : "") + (alwaysShowVertical ? "v" : ""));
    // Without an injected position the caller's own comes back, so the view stays where it was.
    return S().scroll.value_or(position);
}

void ConsoleGui::EndScrollView() { Record("EndScrollView"); }
void ConsoleGui::Label(const std::string& text) { Record("Label", text); }

void ConsoleGui::SetColor(const engine::Color& color) {
    // Set before recording, so the "Color" entry carries the new colour.
    S().color = color;
    Record("Color");
}

engine::Color ConsoleGui::GetColor() { return S().color; }
const std::vector<ConsoleGui::Call>& ConsoleGui::Calls() { return S().calls; }
// Queued presses, the scroll position and the colour survive this; only Reset drops them.
void ConsoleGui::ClearCalls() { S().calls.clear(); }
void ConsoleGui::Press(const std::string& buttonText) { S().presses.push_back(buttonText); }
void ConsoleGui::ScrollTo(engine::Vector2 position) { S().scroll = position; }
void ConsoleGui::Reset() { S() = State{}; }
