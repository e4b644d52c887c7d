#pragma once
// A sprite of an atlas, drawn with the atlas's material.

#include <string>

#include "toolkit/UIAtlas.h"
#include "toolkit/UIBasicSprite.h"

namespace toolkit {

class UISprite : public UIBasicSprite {
public:
    ~UISprite() override;
    UIAtlas* atlas() const { return mAtlas.get(); }
    void SetAtlas(engine::Ref<UIAtlas> a);
    const std::string& spriteName() const { return mSpriteName; }
    void SetSpriteName(std::string name);
    // Null when the atlas lacks the sprite.
    const UISpriteData* GetAtlasSprite() const;
    bool isValid() const { return GetAtlasSprite() != nullptr; }

    UIMaterial* material() const override { return mAtlas ? mAtlas->spriteMaterial() : nullptr; }
    void MakePixelPerfect() override;
    void OnFill(UIGeometry& g) override;
    void CopyFrom(const engine::Component& source) override;

protected:
    void OnDestroy() override;

private:
    void Listen();
    engine::Ref<UIAtlas> mAtlas;
    std::string mSpriteName;
    int mListener = 0;
};

}  // namespace toolkit
