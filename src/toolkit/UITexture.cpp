/*
 * Supplies the texture, material and geometry with which a widget draws one picture. A texture set
 * on the widget wins in mainTexture, while a material set on it wins in material, so the two
 * getters fall back separately. The setters return early on an unchanged value, so the widget is
 * marked as changed only when it has to be.
 */
#include "toolkit/UITexture.h"

#include "toolkit/UIPanel.h"

namespace toolkit {

PixelTexture* UITexture::mainTexture() const {
    if (mTexture) return mTexture.get();
    return mMaterial ? mMaterial->mainTexture.get() : nullptr;
}

void UITexture::SetMainTexture(engine::Ref<PixelTexture> t) {
    if (t == mTexture) return;
    mTexture = std::move(t);
    MarkAsChanged();
    if (panel()) panel()->SetDirty();
}

UIMaterial* UITexture::material() const {
    if (mMaterial) return mMaterial.get();
    if (!mTexture) return nullptr;
    // Each texture widget without a material draws in a call of its own.
    if (!mOwnMaterial || mOwnMaterial->mainTexture != mTexture)
        mOwnMaterial = UIMaterial::Create(mTexture->GetName(), mTexture);
    return mOwnMaterial.get();
}

void UITexture::SetUVRect(engine::Rect r) {
    if (r == mRect) return;
    mRect = r;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
    // The shown part sets the size: a 256-wide texture with a rect width of 0.5 gives 128.
    if (PixelTexture* t = mainTexture(); t && mType == Type::Simple)
        SetDimensions(static_cast<int>(t->width() * mRect.width), static_cast<int>(t->height() * mRect.height));
    UIWidget::MakePixelPerfect();
}

void UITexture::OnFill(UIGeometry& g) {
    PixelTexture* t = mainTexture();
    if (!t) return;
    Fill(g, mRect, mRect, engine::Vector4(0, 0, 0, 0),
         engine::Vector2(t->width() * mRect.width, t->height() * mRect.height));
}

void UITexture::CopyFrom(const engine::Component& source) {
    UIBasicSprite::CopyFrom(source);
    // mOwnMaterial is not copied, because material() makes one when it is needed.
    const auto& o = static_cast<const UITexture&>(source);
    mTexture = o.mTexture;
    mRect = o.mRect;
    m_reloadOnStart = o.m_reloadOnStart;
}

}  // namespace toolkit
