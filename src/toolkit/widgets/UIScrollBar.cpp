/*
 * Draws the bar's value as the place of a handle and the visible share as its length. ForceUpdate
 * replaces the base version and needs both widgets. A press or drag sets the value from the
 * pointer, and SetValue then calls back into ForceUpdate to move the handle.
 */
#include "toolkit/widgets/UIScrollBar.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

void UIScrollBar::SetBarSize(float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    if (s == mSize) return;
    mSize = s;
    ForceUpdate();
}

void UIScrollBar::ForceUpdate() {
    UIWidget* fg = foregroundWidget.get();
    UIWidget* bg = backgroundWidget.get();
    if (!fg || !bg) return;
    const float v = isInverted() ? 1 - value() : value();
    const auto c = bg->localCorners();
    engine::Vector3 centre = bg->GetTransform()->GetLocalPosition();
    if (isHorizontal()) {
        // At least 2 units long, so a tiny share still leaves a handle to see.
        const int w = std::max(2, static_cast<int>(std::lround(bg->width() * mSize)));
        fg->SetWidth(w);
        // The handle travels only the length it leaves free. With a background from -100 to 100
        // and w 50, value 0 centres it at -75 and value 1 at 75, flush with the ends.
        centre.x += c[0].x + w / 2.0f + (bg->width() - w) * v;
        centre.y += (c[0].y + c[1].y) / 2;
    } else {
        const int h = std::max(2, static_cast<int>(std::lround(bg->height() * mSize)));
        fg->SetHeight(h);
        centre.y += c[0].y + h / 2.0f + (bg->height() - h) * v;
        centre.x += (c[0].x + c[3].x) / 2;
    }
    // The handle sits beside the background under the same parent.
    const engine::Vector2 po = fg->pivotOffset();
    // So far this is the handle's centre, but the position places its pivot: a left pivot (0) on a
    // width of 50 moves it by -25.
    centre.x += (po.x - 0.5f) * fg->width();
    centre.y += (po.y - 0.5f) * fg->height();
    fg->GetTransform()->SetLocalPosition(centre);
}

bool UIScrollBar::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    const bool* down = std::get_if<bool>(&arg);
    if ((name == UIMessage::Press && down && *down) || name == UIMessage::Drag) {
        SetValue(ScreenToValue(UICamera::lastWorldPosition));
        return true;
    }
    return false;
}

void UIScrollBar::DeclareFields(engine::Fields<UIScrollBar>& f) {
    f.Base<UIProgressBar>().Field("barSize", &UIScrollBar::mSize, &UIScrollBar::SetBarSize).Range(0, 1);
}

}  // namespace toolkit
