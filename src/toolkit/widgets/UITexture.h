#pragma once
// A widget that shows one texture (or a UV rectangle of it) on its own
// material.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Rect.h"
#include "toolkit/widgets/UIBasicSprite.h"

namespace toolkit {

class UITexture : public UIBasicSprite {
public:
    enum class TULoadType { GlobalSetting = 0, Sync = 1, Async = 2 };

    // The texture loaded by name: 1 from its bundle, 2 from the shipped
    // image files (then the shipped resources); other values load nothing.
    std::optional<std::string> m_textureName;
    int32_t m_loadType = 1;
    std::string m_resource_folder;
    bool m_reloadOnStart = false;
    TULoadType tuLoadType = TULoadType::GlobalSetting;

    const std::optional<std::string>& textureName() const { return m_textureName; }
    void SetTextureName(std::optional<std::string> name);
    void getTexture();
    void saveTextureName();
    float GetWidth() const { return static_cast<float>(width()); }
    float GetHight() const { return static_cast<float>(height()); }
    // A name that could leave the texture folder ("..", a leading separator,
    // a backslash) is refused.
    static bool IsSafeTextureName(const std::string& name);

    PixelTexture* mainTexture() const override;
    void SetMainTexture(engine::Ref<PixelTexture> t);
    UIMaterial* material() const override;
    engine::Rect uvRect() const { return mRect; }
    void SetUVRect(engine::Rect r);
    void MakePixelPerfect() override;
    void OnFill(UIGeometry& g) override;
    static void DeclareFields(engine::Fields<UITexture>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    engine::Ref<PixelTexture> mTexture;
    mutable engine::Ref<UIMaterial> mOwnMaterial;
    engine::Rect mRect{0, 0, 1, 1};
};

}  // namespace toolkit
