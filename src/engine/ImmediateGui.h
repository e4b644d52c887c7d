#pragma once
// The immediate-mode GUI that components draw with in their OnImmediateGui
// hook: labels, buttons and boxes at rectangles, and the layout calls that
// flow elements top to bottom (rows with BeginHorizontal, scroll areas).
// Nothing is drawn here: every call of a pass is recorded with the
// rectangle it was given or laid out at, so tests read what a pass drew and
// a picture can be made from it afterwards. A press is injected by button
// text and reported by that button's call in the next pass.
//
// Coordinates are screen pixels from the top-left corner, y down.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

namespace engine {

// A text style: font size in pixels (0 = the GUI's default) and colour.
struct GuiStyle {
    int fontSize = 0;
    Color textColor = Color::white();
};

class ImmediateGui {
public:
    enum class Op {
        Label,
        Button,
        Box,
        Space,
        BeginHorizontal,
        EndHorizontal,
        BeginVertical,
        EndVertical,
        BeginScrollView,
        EndScrollView
    };
    struct Call {
        Op op = Op::Label;
        std::string text;  // label or button text; the style name of a group
        Rect rect;         // where it is drawn (groups: their area)
        int fontSize = 0;  // resolved: never 0 for text
        Color color;       // text colour (style colour times the content colour)
        Rect clip;         // visible part of the screen (scroll areas clip)
    };

    static constexpr int kDefaultFontSize = 14;

    // --- at fixed rectangles ---
    static void Label(const Rect& r, std::string_view text, const GuiStyle* style = nullptr);
    // True in the pass after a press on this text was injected.
    static bool Button(const Rect& r, std::string_view text);
    static void Box(const Rect& r, std::string_view text = {});

    // --- laid out top to bottom (rows left to right) ---
    static void Space(float pixels);
    // A width or height below 0 takes the content's size (a row's height, the
    // area's width in a column).
    static void LayoutLabel(std::string_view text, float width = -1, float height = -1,
                            const GuiStyle* style = nullptr);
    static bool LayoutButton(std::string_view text, float width = -1, float height = -1);
    static void BeginHorizontal(std::string_view style = {}, float height = -1);
    static void EndHorizontal();
    static void BeginVertical(std::string_view style = {});
    static void EndVertical();
    // The scroll area fills what is left below; the returned position is the
    // one passed in, or the one a drag set (ScrollTo).
    static Vector2 BeginScrollView(Vector2 position, std::string_view style = "Box");
    static void EndScrollView();

    // Content colour, multiplied into every text colour after it is set.
    static void SetColor(const Color& c);
    static Color GetColor();
    // Default font size of labels and buttons.
    static void SetFontSize(int pixels);
    static int GetFontSize();

    // --- recording (tests, pictures) ---
    static const std::vector<Call>& Calls();
    // The first call of `op` whose text equals `text`, or null.
    static const Call* Find(Op op, std::string_view text);
    static void Press(std::string_view buttonText);
    static void ScrollTo(Vector2 position);
    // Run by the engine around its GUI pass: the pass's record replaces the
    // last one; a press no button of the pass took is dropped.
    static void BeginPass();
    static void EndPass();
    static void Reset();

    // The width the layout gives a text at a font size (an estimate: wide
    // characters count a full em, others six tenths).
    static float TextWidth(std::string_view text, int fontSize);
};

}  // namespace engine
