/*
 * Turns a sequence of GUI calls into a flat list of records with resolved rectangles, font sizes,
 * colours and clips. One shared state holds that list, the pending presses and a stack of layout
 * groups. Open pushes a group at its parent's cursor, Place hands out rectangles and moves the
 * cursor, and Close pops the group, places its measured size in the parent and completes the
 * record made at its Begin. BeginPass has to run before a pass's calls and EndPass after them;
 * presses belong between passes, since EndPass drops the ones left over.
 */
#include "engine/ImmediateGui.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Screen.h"

namespace engine {

namespace {

constexpr float kBoxPadding = 4;

struct Group {
    bool horizontal = false;
    bool scroll = false;
    float padding = 0;
    Rect area;          // x, y: top-left of the content; width: content width (columns)
    float cursorX = 0;  // next element's top-left
    float cursorY = 0;
    float extentW = 0;  // content size so far
    float extentH = 0;
    float fixedHeight = -1;  // rows: every element's height when given
    Rect clip;
    // Kept as an index into calls because a pointer would dangle once the vector grows.
    size_t call = 0;  // the group's Begin call
};

struct State {
    std::vector<ImmediateGui::Call> calls;
    std::vector<std::string> presses;
    // Set by ScrollTo and cleared by neither BeginPass nor EndPass; while it holds a value, it
    // replaces the position passed to BeginScrollView.
    std::optional<Vector2> scroll;
    std::vector<Group> groups;
    Color color = Color::white();
    int fontSize = ImmediateGui::kDefaultFontSize;
};

State& S() {
    static State s;
    return s;
}

Rect ScreenRect() { return {0, 0, float(Screen::GetWidth()), float(Screen::GetHeight())}; }

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// The root group, a column as wide as the screen, is created on first use after the stack was
// cleared, so it picks up the screen size of that moment. The returned reference is valid only
// until another group is pushed.
Group& Top() {
    State& s = S();
    if (s.groups.empty()) {
        Group root;
        root.area = ScreenRect();
        root.cursorX = root.area.x;
        root.cursorY = root.area.y;
        root.clip = root.area;
        s.groups.push_back(root);
    }
    return s.groups.back();
}

int Resolve(const GuiStyle* style) { return style && style->fontSize > 0 ? style->fontSize : S().fontSize; }

Color TextColor(const GuiStyle* style) { return (style ? style->textColor : Color::white()) * S().color; }

float LineHeight(int fontSize) { return std::ceil(float(fontSize) * 1.5f); }

// Takes the clip from the innermost open group, so elements at fixed rectangles are clipped by a
// surrounding scroll area too. Returns the record's index, which Open keeps for Close.
size_t Record(ImmediateGui::Op op, std::string_view text, const Rect& r, int fontSize, Color color) {
    ImmediateGui::Call c;
    c.op = op;
    c.text = std::string(text);
    c.rect = r;
    c.fontSize = fontSize;
    c.color = color;
    c.clip = Top().clip;
    S().calls.push_back(std::move(c));
    return S().calls.size() - 1;
}

// The next element's rectangle in the current group; advances the cursor.
Rect Place(float w, float h, float contentW, float contentH) {
    Group& g = Top();
    Rect r;
    r.x = g.cursorX;
    r.y = g.cursorY;
    if (g.horizontal) {
        r.width = w >= 0 ? w : contentW;
        // An explicit height wins, then the row's fixed height, then the content's.
        r.height = h >= 0 ? h : (g.fixedHeight >= 0 ? g.fixedHeight : contentH);
        g.cursorX += r.width;
        g.extentW = g.cursorX - g.area.x;
        g.extentH = std::max(g.extentH, r.height);
    } else {
        // Without an explicit width an element fills its column; a column of unknown width (0)
        // falls back to the content.
        r.width = w >= 0 ? w : (g.area.width > 0 ? g.area.width : contentW);
        r.height = h >= 0 ? h : contentH;
        g.cursorY += r.height;
        g.extentH = g.cursorY - g.area.y;
        g.extentW = std::max(g.extentW, r.width);
    }
    return r;
}

// Starts a group without moving the parent's cursor, because the size is known only at Close. The
// parent reference must not be used after the push, which may move the stack's storage.
void Open(bool horizontal, std::string_view style, ImmediateGui::Op op, float fixedHeight) {
    Group& parent = Top();
    Group g;
    g.horizontal = horizontal;
    g.padding = style == "Box" ? kBoxPadding : 0;
    g.fixedHeight = fixedHeight;
    g.area.x = parent.cursorX + g.padding;
    g.area.y = parent.cursorY + g.padding;
    // A column inside a column spans its width; anything else grows with its content.
    g.area.width = (!horizontal && !parent.horizontal && parent.area.width > 0)
                       ? std::max(0.0f, parent.area.width - 2 * g.padding)
                       : 0;
    g.cursorX = g.area.x;
    g.cursorY = g.area.y;
    g.clip = parent.clip;
    // The zero size is a placeholder that Close overwrites with the placed rectangle.
    g.call = Record(op, style, {parent.cursorX, parent.cursorY, 0, 0}, 0, S().color);
    S().groups.push_back(g);
}

void Close(ImmediateGui::Op expected) {
    State& s = S();
    // The root at the bottom of the stack is never popped here.
    if (s.groups.size() < 2) return;  // an End without its Begin
    const Group g = s.groups.back();
    s.groups.pop_back();
    ImmediateGui::Call& begin = s.calls[g.call];
    if (begin.op != expected) return;
    // A scroll area keeps its viewport size, so long content does not push the parent's later
    // elements down. Other groups add the padding on both sides: a "Box" column in a 200 wide
    // column has 192 for content, and two labels 21 high give 42 + 8 = 50 for the parent's cursor
    // to advance.
    const float w = g.scroll ? begin.rect.width : g.extentW + 2 * g.padding;
    const float h = g.scroll ? begin.rect.height : g.extentH + 2 * g.padding;
    const Rect placed = Place(w, h, w, h);
    begin.rect = placed;
    Record(expected == ImmediateGui::Op::BeginHorizontal ? ImmediateGui::Op::EndHorizontal
           : expected == ImmediateGui::Op::BeginVertical ? ImmediateGui::Op::EndVertical
                                                         : ImmediateGui::Op::EndScrollView,
           {}, placed, 0, s.color);
}

// One code point's share of a text's width.
float CharEm(uint32_t cp) { return cp >= 0x1100 ? 1.0f : 0.6f; }

}  // namespace

// Decodes UTF-8 by hand, as the width depends on the code point and not on the byte count.
float ImmediateGui::TextWidth(std::string_view text, int fontSize) {
    float em = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length, and the mask below strips its length bits: E3
        // 81 82 has n = 3, starts with 3 and becomes 0x3042, a full em. A sequence cut off by the
        // end of the text keeps the lead byte as its value and counts as 0.6 em.
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t cp = b;
        if (n > 1 && i + n <= text.size()) {
            cp = b & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        em += CharEm(cp);
        i += n;
    }
    return std::ceil(em * float(fontSize));
}

void ImmediateGui::Label(const Rect& r, std::string_view text, const GuiStyle* style) {
    Record(Op::Label, text, r, Resolve(style), TextColor(style));
}

// Consumes one matching press, so with two buttons of the same text a single press goes to the one
// called first.
bool ImmediateGui::Button(const Rect& r, std::string_view text) {
    Record(Op::Button, text, r, S().fontSize, S().color);
    auto& p = S().presses;
    auto it = std::find(p.begin(), p.end(), text);
    if (it == p.end()) return false;
    p.erase(it);
    return true;
}

void ImmediateGui::Box(const Rect& r, std::string_view text) { Record(Op::Box, text, r, S().fontSize, S().color); }

void ImmediateGui::Space(float pixels) {
    const Group& g = Top();
    // Pixels is passed as both the explicit and the content size, so a negative value still gets
    // through and moves the cursor back. The other dimension is an explicit 0, which keeps a space
    // from filling the column.
    const Rect r = g.horizontal ? Place(pixels, 0, pixels, 0) : Place(0, pixels, 0, pixels);
    Record(Op::Space, {}, r, 0, S().color);
}

void ImmediateGui::LayoutLabel(std::string_view text, float width, float height, const GuiStyle* style) {
    const int size = Resolve(style);
    const Rect r = Place(width, height, TextWidth(text, size), LineHeight(size));
    Record(Op::Label, text, r, size, TextColor(style));
}

bool ImmediateGui::LayoutButton(std::string_view text, float width, float height) {
    const int size = S().fontSize;
    // "OK" at size 14 measures ceil(1.2 * 14) = 17, so in a row the button is 25 wide and 21 + 8 =
    // 29 high.
    const Rect r = Place(width, height, TextWidth(text, size) + 2 * kBoxPadding, LineHeight(size) + 2 * kBoxPadding);
    return Button(r, text);
}

void ImmediateGui::BeginHorizontal(std::string_view style, float height) {
    Open(true, style, Op::BeginHorizontal, height);
}
void ImmediateGui::EndHorizontal() { Close(Op::BeginHorizontal); }
void ImmediateGui::BeginVertical(std::string_view style) { Open(false, style, Op::BeginVertical, -1); }
void ImmediateGui::EndVertical() { Close(Op::BeginVertical); }

Vector2 ImmediateGui::BeginScrollView(Vector2 position, std::string_view style) {
    const Vector2 at = S().scroll.value_or(position);
    Group& parent = Top();
    const float pad = style == "Box" ? kBoxPadding : 0;
    Rect area;
    area.x = parent.cursorX;
    area.y = parent.cursorY;
    area.width = parent.horizontal || parent.area.width <= 0 ? ScreenRect().xMax() - area.x
                                                             : parent.area.x + parent.area.width - area.x;
    // Measured to the bottom of the parent's clip, and 0 when the cursor is already below it.
    area.height = std::max(0.0f, parent.clip.yMax() - area.y);
    Group g;
    g.scroll = true;
    g.padding = pad;
    // Scrolling shifts the content while the viewport stays: with area.y = 100, padding 4 and at.y
    // = 30 the first element starts at 74, and the clip hides what lies above 100.
    g.area = {area.x + pad, area.y + pad - at.y, std::max(0.0f, area.width - 2 * pad), 0};
    g.area.x -= at.x;
    g.cursorX = g.area.x;
    g.cursorY = g.area.y;
    g.clip = Intersect(parent.clip, area);
    g.call = Record(Op::BeginScrollView, style, area, 0, S().color);
    S().groups.push_back(g);
    return at;
}

void ImmediateGui::EndScrollView() { Close(Op::BeginScrollView); }

void ImmediateGui::SetColor(const Color& c) { S().color = c; }
Color ImmediateGui::GetColor() { return S().color; }
void ImmediateGui::SetFontSize(int pixels) { S().fontSize = pixels > 0 ? pixels : kDefaultFontSize; }
int ImmediateGui::GetFontSize() { return S().fontSize; }

const std::vector<ImmediateGui::Call>& ImmediateGui::Calls() { return S().calls; }

// The pointer refers into the live record, so the next recorded call or BeginPass may invalidate
// it.
const ImmediateGui::Call* ImmediateGui::Find(Op op, std::string_view text) {
    for (const Call& c : S().calls)
        if (c.op == op && c.text == text) return &c;
    return nullptr;
}

void ImmediateGui::Press(std::string_view buttonText) { S().presses.emplace_back(buttonText); }
void ImmediateGui::ScrollTo(Vector2 position) { S().scroll = position; }

// Colour and font size go back to their defaults, so a setting from one pass does not leak into
// the next. Presses are left alone, as they are waiting for this pass.
void ImmediateGui::BeginPass() {
    State& s = S();
    s.calls.clear();
    s.groups.clear();
    s.color = Color::white();
    s.fontSize = kDefaultFontSize;
}

void ImmediateGui::EndPass() {
    State& s = S();
    s.presses.clear();
    s.groups.clear();
}

void ImmediateGui::Reset() { S() = State{}; }

}  // namespace engine
