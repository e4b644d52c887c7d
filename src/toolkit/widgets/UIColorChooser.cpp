/*
 * Draws a square of colours into a texture and turns points on it into a chosen colour. Press and
 * drag messages go through PointerOnWidget to a world point, then SelectAt to a point of the
 * square, then Select, which samples the colour and raises onChange through Changed. SetValue
 * works the other way, using FindPoint to place the marker for a given colour. Start must find the
 * UITexture first; until then drawing, marking and pointer picking do nothing.
 */
#include "toolkit/widgets/UIColorChooser.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UITexture.h"

namespace toolkit {

void UIColorChooser::DeclareFields(engine::Fields<UIColorChooser>& f) {
    f.Field("resolution", &UIColorChooser::resolution).Field("selectionMarker", &UIColorChooser::selectionMarker);
}

using engine::Color;
using engine::Vector2;
using engine::Vector3;

UIColorChooser* UIColorChooser::current = nullptr;

// Splits the hue circle into six sectors and blends between two primaries or mixes inside each.
// For h 0.5, s 1, v 1: h6 is 3, so i is 3 and f is 0, giving p 0 and q 1, and the result is cyan
// (0, 1, 1).
Color UIColorChooser::FromHSV(float h, float s, float v) {
    h = h - std::floor(h);
    const float h6 = h * 6;
    // A tiny negative hue can round to exactly 1 in the wrap above; the remainder takes sector 6
    // back to 0.
    const int i = static_cast<int>(h6) % 6;
    const float f = h6 - std::floor(h6);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

void UIColorChooser::ToHSV(Color c, float* h, float* s, float* v) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    *v = mx;
    // Greys and black have no hue, and leaving here also avoids dividing by a zero difference
    // below.
    if (mx <= mn) {
        *h = 0, *s = 0;
        return;
    }
    const float d = mx - mn;
    *s = d / mx;
    float hh;
    if (c.r == mx)
        hh = (c.g - c.b) / d;
    else if (c.g == mx)
        hh = 2 + (c.b - c.r) / d;
    else
        hh = 4 + (c.r - c.g) / d;
    // Reds leaning to blue come out negative and are wrapped: (1, 0, 0.5) gives hh -0.5, then
    // about -0.083, and ends as 0.917.
    hh /= 6;
    *h = hh - std::floor(hh);
}

Color UIColorChooser::Sample(Vector2 point) {
    const float x = std::clamp(point.x, 0.0f, 1.0f), y = std::clamp(point.y, 0.0f, 1.0f);
    // FromHSV wraps the hue, so the right edge is red again.
    if (y < 0.5f) return FromHSV(x, 1, y * 2);
    // Both halves meet at y 0.5 with full saturation and value. At y 0.75 the saturation is 0.5,
    // so x 0.5 gives the pale cyan (0.5, 1, 1).
    return FromHSV(x, (1 - y) * 2, 1);
}

Vector2 UIColorChooser::FindPoint(Color c) {
    float h, s, v;
    ToHSV(c, &h, &s, &v);
    // One candidate in each half; the nearer colour wins.
    const Vector2 dark(h, v * 0.5f), light(h, 1 - s * 0.5f);
    auto dist = [&c](Color o) {
        const float dr = o.r - c.r, dg = o.g - c.g, db = o.b - c.b;
        return dr * dr + dg * dg + db * db;
    };
    return dist(Sample(light)) < dist(Sample(dark)) ? light : dark;
}

void UIColorChooser::Start() {
    mWidget = GetComponent<UITexture>();
    if (!mWidget) {
        engine::Log::Error("UIColorChooser on " + GetGameObject()->GetName() + " needs a UITexture on its object");
        return;
    }
    Redraw();
    PlaceMarker();
}

void UIColorChooser::Redraw() {
    if (!mWidget) return;
    const int n = std::clamp(resolution, 2, kMaxResolution);
    if (!mTexture || mTexture->width() != n) mTexture = PixelTexture::Create("UIColorChooser", n, n);
    // Samples pixel centres: with n 2 the points lie at 0.25 and 0.75 rather than on the edges.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) mTexture->SetPixel(x, y, Sample({(x + 0.5f) / n, (y + 0.5f) / n}));
    mWidget->SetMainTexture(mTexture);
}

void UIColorChooser::SetValue(Color c) {
    // The marker is moved even when the value stays the same. The value keeps c exactly, though
    // the marked point may sample to a slightly different colour.
    mSelection = FindPoint(c);
    PlaceMarker();
    if (c == mValue) return;
    mValue = c;
    Changed();
}

void UIColorChooser::Select(Vector2 point) {
    mSelection = {std::clamp(point.x, 0.0f, 1.0f), std::clamp(point.y, 0.0f, 1.0f)};
    PlaceMarker();
    const Color c = Sample(mSelection);
    if (c == mValue) return;
    // Stored before Changed, so a callback sees the new value and setting that same value again
    // from it ends at the comparison above.
    mValue = c;
    Changed();
}

bool UIColorChooser::SelectAt(Vector3 world) {
    if (!mWidget) return false;
    const auto corners = mWidget->localCorners();  // bottom left, top left, top right, bottom right
    const Vector3 local = mWidget->GetTransform()->InverseTransformPoint(world);
    const float w = corners[2].x - corners[0].x, h = corners[2].y - corners[0].y;
    if (w <= 0 || h <= 0) return false;
    // Scales the local point to fractions of the widget: with corners at -100 and 100, a local x
    // of 50 becomes 0.75. Points outside are clamped by Select.
    Select({(local.x - corners[0].x) / w, (local.y - corners[0].y) / h});
    return true;
}

void UIColorChooser::PlaceMarker() {
    engine::Transform* m = selectionMarker.get();
    if (!m || !mWidget) return;
    const auto c = mWidget->localCorners();
    // The reverse of the scaling in SelectAt, so the marker lands on the picked point whatever the
    // widget's pivot.
    const Vector3 local(c[0].x + (c[2].x - c[0].x) * mSelection.x, c[0].y + (c[2].y - c[0].y) * mSelection.y, 0);
    m->SetPosition(mWidget->GetTransform()->TransformPoint(local));
}

void UIColorChooser::Changed() {
    UIColorChooser* previous = current;
    current = this;
    onChange.Execute();
    current = previous;
}

bool UIColorChooser::PointerOnWidget(Vector3* world) const {
    UICamera* cam = UICamera::current;
    engine::Camera* c = cam ? cam->cachedCamera() : nullptr;
    if (!c || !UICamera::currentTouch || !mWidget) return false;
    const engine::Transform* t = mWidget->GetTransform();
    const Vector2 pos = UICamera::currentTouch->pos;
    const engine::Ray ray = c->ScreenPointToRay({pos.x, pos.y, 0});
    const Vector3 n = t->GetForward();
    const float denom = Vector3::Dot(ray.direction, n);
    // A ray almost parallel to the widget's plane has no usable crossing, and the division below
    // would blow up.
    if (std::fabs(denom) < 1e-6f) return false;
    *world = ray.GetPoint(Vector3::Dot(t->GetPosition() - ray.origin, n) / denom);
    return true;
}

bool UIColorChooser::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Press) {
        const bool* b = std::get_if<bool>(&arg);
        // A release clears the flag and so picks nothing; later drags pick again after a new press
        // on this chooser.
        mPressed = b && *b && IsActiveAndEnabled() && mWidget;
    } else if (name != UIMessage::Drag) {
        return false;
    }
    Vector3 world;
    if (mPressed && PointerOnWidget(&world)) SelectAt(world);
    return true;
}

void UIColorChooser::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    mValue = static_cast<const UIColorChooser&>(source).mValue;
}

}  // namespace toolkit
