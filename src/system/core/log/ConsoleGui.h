#pragma once
// The immediate-mode GUI calls the on-phone console and the error list make
// during the engine's GUI pass. The engine draws nothing, so the calls are
// recorded: tests (and a debugging overlay) read them, and a press on a
// button is injected for the next pass.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector2.h"

class ConsoleGui {
public:
    struct Call {
        std::string op;    // "BeginHorizontal", "Button", "Label", "Color", ...
        std::string text;  // button or label text, style name
        float width = 0, height = 0;
        engine::Color color;
    };

    static void BeginHorizontal(const std::string& style);
    static void EndHorizontal();
    static void BeginVertical(const std::string& style);
    static void EndVertical();
    // True when a press on this button was injected for this pass.
    static bool Button(const std::string& text, float width, float height);
    static engine::Vector2 BeginScrollView(engine::Vector2 position, bool alwaysShowHorizontal,
                                           bool alwaysShowVertical);
    static void EndScrollView();
    static void Label(const std::string& text);
    static void SetColor(const engine::Color& color);
    static engine::Color GetColor();

    // --- recording ---
    static const std::vector<Call>& Calls();
    static void ClearCalls();
    // The next Button call with this text reports a press (once).
    static void Press(const std::string& buttonText);
    // Scroll views report this position from now on (a drag).
    static void ScrollTo(engine::Vector2 position);
    static void Reset();
};
