#pragma once
// What sprites and textures share: the ways to fill a rectangle from a
// texture region (simple, nine-sliced, tiled, filled by an amount).

#include "engine/ComponentRegistry.h"
#include "engine/Rect.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIBasicSprite : public UIWidget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillDirection { Horizontal, Vertical };

    Type type() const { return mType; }
    void SetType(Type t);
    FillDirection fillDirection() const { return mFillDirection; }
    void SetFillDirection(FillDirection d);
    float fillAmount() const { return mFillAmount; }
    void SetFillAmount(float f);
    bool invert() const { return mInvert; }
    void SetInvert(bool i);
    bool m_isMakePixelPerfectByLoad = false;

    static void DeclareFields(engine::Fields<UIBasicSprite>& f);

protected:
    // outer: the sprite's UVs; inner: inside the borders; border in pixels
    // (left, bottom, right, top); size: the sprite's pixel size.
    void Fill(UIGeometry& g, engine::Rect outer, engine::Rect inner, engine::Vector4 border, engine::Vector2 size);

    Type mType = Type::Simple;
    FillDirection mFillDirection = FillDirection::Horizontal;
    float mFillAmount = 1;
    bool mInvert = false;

private:
    void SimpleFill(UIGeometry& g, engine::Rect outer);
    void SlicedFill(UIGeometry& g, engine::Rect outer, engine::Rect inner, engine::Vector4 border);
    void TiledFill(UIGeometry& g, engine::Rect outer, engine::Vector2 size);
    void FilledFill(UIGeometry& g, engine::Rect outer);
};

}  // namespace toolkit
