#pragma once
// A texture atlas: an ordered sprite list over one texture and material.
// Users register for its change notice (sprites refill, emoji lists reload).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/render/UIMaterial.h"
#include "toolkit/render/UISpriteData.h"

namespace toolkit {

class UIAtlas : public engine::SwitchableComponent {
public:
    using Listener = std::function<void(UIAtlas&)>;

    std::vector<UISpriteData> spriteList;
    float pixelSize = 1;
    // The bundle of the atlas's texture, for atlases loaded by name.
    std::string textureAsset;
    // The head-top material (meshes drawn outside the panels): the shader of
    // hudShaderName + "_" + hudShaderGUID, the atlas's texture, white.
    std::string hudShaderName;
    std::string hudShaderGUID;
    engine::Ref<engine::Material> mHUDMaterial;
    // Built on first read and kept.
    engine::Material* hudMaterial();

    UIMaterial* spriteMaterial() const { return mMaterial.get(); }
    void SetSpriteMaterial(engine::Ref<UIMaterial> m);
    PixelTexture* texture() const { return mMaterial ? mMaterial->mainTexture.get() : nullptr; }
    // Null when missing.
    const UISpriteData* GetSprite(std::string_view name) const;
    // Names in list order; with a match, only names containing it.
    std::vector<std::string> GetListOfSprites(std::string_view match = {}) const;

    int AddChangeListener(Listener l);
    void RemoveChangeListener(int id);
    // Tells every listener the sprites or the texture changed.
    void MarkAsChanged();
    int changeCount() const { return mChanges; }

    static void DeclareFields(engine::Fields<UIAtlas>& f);
    void CopyFrom(const engine::Component& source) override;

private:
    engine::Ref<UIMaterial> mMaterial;
    std::vector<std::pair<int, Listener>> mListeners;
    int mNextId = 1;
    int mChanges = 0;
};

}  // namespace toolkit
