#pragma once
// A widget that shows one texture (or a UV rectangle of it) on its own
// material.

#include "engine/Rect.h"
#include "toolkit/UIBasicSprite.h"

namespace toolkit {

class UITexture : public UIBasicSprite {
public:
    PixelTexture* mainTexture() const override;
    void SetMainTexture(engine::Ref<PixelTexture> t);
    UIMaterial* material() const override;
    engine::Rect uvRect() const { return mRect; }
    void SetUVRect(engine::Rect r);
    void MakePixelPerfect() override;
    void OnFill(UIGeometry& g) override;
    void CopyFrom(const engine::Component& source) override;

    // When set, the widget loads its picture again by name when it starts.
    bool m_reloadOnStart = false;

private:
    engine::Ref<PixelTexture> mTexture;
    mutable engine::Ref<UIMaterial> mOwnMaterial;
    engine::Rect mRect{0, 0, 1, 1};
};

}  // namespace toolkit
