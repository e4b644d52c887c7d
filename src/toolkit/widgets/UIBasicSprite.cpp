/*
 * Builds the quads that fill a widget's rectangle from a texture region. The setters store the
 * fill settings and mark the widget as changed when a value really differs, and Fill picks the
 * routine for the current type. The routines take their rectangle from drawingDimensions, as left,
 * bottom, right and top in x, y, z and w, and add quads with matching UVs to the geometry.
 */
#include "toolkit/widgets/UIBasicSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"

namespace toolkit {

using engine::Rect;
using engine::Vector2;
using engine::Vector4;

void UIBasicSprite::SetType(Type t) {
    if (t == mType) return;
    mType = t;
    MarkAsChanged();
}
void UIBasicSprite::SetFillDirection(FillDirection d) {
    if (d == mFillDirection) return;
    mFillDirection = d;
    MarkAsChanged();
}
void UIBasicSprite::SetFillAmount(float f) {
    // Clamped before the comparison, so setting 1.5 on a full sprite changes nothing.
    f = std::clamp(f, 0.0f, 1.0f);
    if (f == mFillAmount) return;
    mFillAmount = f;
    MarkAsChanged();
}
void UIBasicSprite::SetInvert(bool i) {
    if (i == mInvert) return;
    mInvert = i;
    MarkAsChanged();
}

// Simple and filled sprites need just the outer UVs; slicing also uses the inner UVs and the
// borders, and tiling the pixel size.
void UIBasicSprite::Fill(UIGeometry& g, Rect outer, Rect inner, Vector4 border, Vector2 size) {
    switch (mType) {
        case Type::Simple:
            SimpleFill(g, outer);
            break;
        case Type::Sliced:
            SlicedFill(g, outer, inner, border);
            break;
        case Type::Tiled:
            TiledFill(g, outer, size);
            break;
        case Type::Filled:
            FilledFill(g, outer);
            break;
    }
}

void UIBasicSprite::SimpleFill(UIGeometry& g, Rect o) {
    const Vector4 d = drawingDimensions();
    g.AddQuad(d.x, d.y, d.z, d.w, o.xMin(), o.yMin(), o.xMax(), o.yMax(), color());
}

void UIBasicSprite::SlicedFill(UIGeometry& g, Rect o, Rect in, Vector4 b) {
    // Without borders the nine cells would come down to the middle one, so a single quad does.
    if (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0) {
        SimpleFill(g, o);
        return;
    }
    const Vector4 d = drawingDimensions();
    // Borders keep their pixel size; a region too small for them shares it out.
    float l = b.x, r = b.z, bt = b.y, tp = b.w;
    const float w = d.z - d.x, h = d.w - d.y;
    if (l + r > w) {
        // Both borders shrink by the same factor: 30 and 10 in a width of 20 give k = 0.5, so 15
        // and 5, and the middle column vanishes.
        const float k = w / (l + r);
        l *= k, r *= k;
    }
    if (bt + tp > h) {
        const float k = h / (bt + tp);
        bt *= k, tp *= k;
    }
    // Four cuts per axis bound three columns and three rows. Corners keep their border size while
    // the middle cells stretch, because positions and UVs are cut separately.
    const float xs[4] = {d.x, d.x + l, d.z - r, d.z};
    const float ys[4] = {d.y, d.y + bt, d.w - tp, d.w};
    const float us[4] = {o.xMin(), in.xMin(), in.xMax(), o.xMax()};
    const float vs[4] = {o.yMin(), in.yMin(), in.yMax(), o.yMax()};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            // Skips cells without area, such as those of a zero border or a middle squeezed out
            // above.
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
            g.AddQuad(xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1], color());
        }
}

void UIBasicSprite::TiledFill(UIGeometry& g, Rect o, Vector2 size) {
    // Tiles under 2 pixels draw nothing; a size of 0 would also keep the loops below from
    // advancing.
    if (size.x < 2 || size.y < 2) return;
    const Vector4 d = drawingDimensions();
    for (float y = d.y; y < d.w; y += size.y) {
        const float y1 = std::min(d.w, y + size.y);
        // The last row is cropped rather than squashed: with 8 of 32 pixels left it shows a
        // quarter of the V range. The columns do the same with U.
        const float v1 = o.yMin() + o.height * (y1 - y) / size.y;
        for (float x = d.x; x < d.z; x += size.x) {
            const float x1 = std::min(d.z, x + size.x);
            const float u1 = o.xMin() + o.width * (x1 - x) / size.x;
            g.AddQuad(x, y, x1, y1, o.xMin(), o.yMin(), u1, v1, color());
        }
    }
}

void UIBasicSprite::FilledFill(UIGeometry& g, Rect o) {
    // Nearly empty fills add no quad at all.
    if (mFillAmount < 0.001f) return;
    Vector4 d = drawingDimensions();
    float u0 = o.xMin(), v0 = o.yMin(), u1 = o.xMax(), v1 = o.yMax();
    if (mFillDirection == FillDirection::Horizontal) {
        // Position and UV lose the same share, so the picture is cropped and not squeezed. At 0.25
        // a width of 100 loses 75: the left 25 remain, or the right 25 when inverted.
        const float cutX = (d.z - d.x) * (1 - mFillAmount), cutU = (u1 - u0) * (1 - mFillAmount);
        if (mInvert)
            d.x += cutX, u0 += cutU;
        else
            d.z -= cutX, u1 -= cutU;
    } else {
        // Vertically the top part remains, or the bottom part when inverted.
        const float cutY = (d.w - d.y) * (1 - mFillAmount), cutV = (v1 - v0) * (1 - mFillAmount);
        if (mInvert)
            d.w -= cutY, v1 -= cutV;
        else
            d.y += cutY, v0 += cutV;
    }
    g.AddQuad(d.x, d.y, d.z, d.w, u0, v0, u1, v1, color());
}

void UIBasicSprite::DeclareFields(engine::Fields<UIBasicSprite>& f) {
    f.Base<UIWidget>()
        .Field("type", &UIBasicSprite::mType, &UIBasicSprite::SetType)
        .Field("fillDirection", &UIBasicSprite::mFillDirection, &UIBasicSprite::SetFillDirection)
        .Field("fillAmount", &UIBasicSprite::mFillAmount, &UIBasicSprite::SetFillAmount)
        .Range(0, 1)
        .Field("invert", &UIBasicSprite::mInvert, &UIBasicSprite::SetInvert)
        .Field("m_isMakePixelPerfectByLoad", &UIBasicSprite::m_isMakePixelPerfectByLoad);
}

}  // namespace toolkit
