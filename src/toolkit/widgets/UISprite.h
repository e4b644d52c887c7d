#pragma once
// A sprite of an atlas, drawn with the atlas's material.

#include <functional>
#include <optional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/widgets/UIBasicSprite.h"

namespace toolkit {

class UISprite : public UIBasicSprite {
public:
    enum class AtlasLoadType { GlobalSetting = 0, Sync = 1, Async = 2 };

    ~UISprite() override;
    UIAtlas* atlas() const { return mAtlas.get(); }
    void SetAtlas(engine::Ref<UIAtlas> a);
    const std::string& spriteName() const { return mSpriteName; }
    void SetSpriteName(std::string name);
    // Null when the atlas lacks the sprite.
    const UISpriteData* GetAtlasSprite() const;
    bool isValid() const { return GetAtlasSprite() != nullptr; }

    // With colorChange set, reading the material first tints the widget.
    UIMaterial* material() const override;

    // The atlas loaded by name (shared through the host's keep-alive pool).
    std::optional<std::string> m_atlasName;
    AtlasLoadType atlasLoadType = AtlasLoadType::GlobalSetting;
    // Run once when the atlas has been set by name, then cleared.
    std::function<void()> onAtlasFinish;
    bool isResize = false;
    engine::Color spriteColor = engine::Color::white();
    bool colorChange = false;

    const std::optional<std::string>& atlasName() const { return m_atlasName; }
    void SetAtlasName(std::optional<std::string> name);
    void getAtlas();
    void saveAtlasName();
    void Resize();
    float GetWidth() const { return static_cast<float>(width()); }
    float GetHight() const { return static_cast<float>(height()); }
    void MakePixelPerfect() override;
    void OnFill(UIGeometry& g) override;
    static void DeclareFields(engine::Fields<UISprite>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Listen();
    void OnAtlasLoaded(const std::string& assetName, engine::Object* obj);
    void RunAtlasFinish();
    engine::Ref<UIAtlas> mAtlas;
    std::string mSpriteName;
    int mListener = 0;
};

}  // namespace toolkit
