/*
 * Turns one named atlas sprite into geometry and keeps it in step with the atlas. SetAtlas moves a
 * change listener from the old atlas to the new one; when the atlas reports a change, the listener
 * marks the widget changed and its panel dirty. GetAtlasSprite looks the name up on each call and
 * no sprite pointer is stored, so OnFill works from the atlas's present data.
 */
#include "toolkit/UISprite.h"

#include "toolkit/UIPanel.h"

namespace toolkit {

UISprite::~UISprite() {
    // The listener captures this, so it must not outlive the sprite. After OnDestroy mListener is
    // 0 and nothing is left to remove.
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
}

// Any earlier listener must be removed first: its id is overwritten here and could not be removed
// later.
void UISprite::Listen() {
    if (!mAtlas) return;
    mListener = mAtlas->AddChangeListener([this](UIAtlas&) {
        MarkAsChanged();
        if (panel()) panel()->SetDirty();
    });
}

void UISprite::SetAtlas(engine::Ref<UIAtlas> a) {
    if (a == mAtlas) return;
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
    // Zero means no listener, and it stays zero when the new atlas is null.
    mListener = 0;
    mAtlas = std::move(a);
    Listen();
    MarkAsChanged();
}

void UISprite::SetSpriteName(std::string name) {
    if (name == mSpriteName) return;
    mSpriteName = std::move(name);
    MarkAsChanged();
}

const UISpriteData* UISprite::GetAtlasSprite() const { return mAtlas ? mAtlas->GetSprite(mSpriteName) : nullptr; }

void UISprite::MakePixelPerfect() {
    const UISpriteData* s = GetAtlasSprite();
    // Padding counts towards the size: a width of 30 with 1 on either side gives 32. Other types
    // keep their dimensions.
    if (s && (mType == Type::Simple || mType == Type::Filled))
        SetDimensions(s->width + s->paddingLeft + s->paddingRight, s->height + s->paddingTop + s->paddingBottom);
    UIWidget::MakePixelPerfect();
}

void UISprite::OnFill(UIGeometry& g) {
    const UISpriteData* s = GetAtlasSprite();
    PixelTexture* tex = mAtlas ? mAtlas->texture() : nullptr;
    if (!s || !tex) return;
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Atlas rectangles count from the top-left; UVs from the bottom-left.
    auto uv = [&](float x, float y, float w, float h) {
        // With th = 256, y = 32 and h = 64, the bottom edge is 1 - 96 / 256 = 0.625 and the height
        // 0.25.
        return engine::Rect(x / tw, 1 - (y + h) / th, w / tw, h / th);
    };
    const engine::Rect outer = uv(s->x, s->y, s->width, s->height);
    const engine::Rect inner = uv(s->x + s->borderLeft, s->y + s->borderTop, s->width - s->borderLeft - s->borderRight,
                                  s->height - s->borderTop - s->borderBottom);
    // The border goes in as left, bottom, right, top.
    Fill(g, outer, inner,
         engine::Vector4(static_cast<float>(s->borderLeft), static_cast<float>(s->borderBottom),
                         static_cast<float>(s->borderRight), static_cast<float>(s->borderTop)),
         engine::Vector2(static_cast<float>(s->width), static_cast<float>(s->height)));
}

void UISprite::OnDestroy() {
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
    mListener = 0;
    UIBasicSprite::OnDestroy();
}

void UISprite::CopyFrom(const engine::Component& source) {
    UIBasicSprite::CopyFrom(source);
    const auto& o = static_cast<const UISprite&>(source);
    // Going through SetAtlas gives the copy a listener of its own; a plain assignment would leave
    // it deaf to atlas changes.
    SetAtlas(o.mAtlas);
    mSpriteName = o.mSpriteName;
}

}  // namespace toolkit
