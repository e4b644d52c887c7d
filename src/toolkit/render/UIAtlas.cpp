/*
 * Holds the named sprites of one atlas and the material they are drawn with, and tells listeners
 * when either changes. Changing the material goes through MarkAsChanged here; code that edits
 * spriteList directly has to call it afterwards. A separate engine material for the HUD is built
 * on demand from the same pixels.
 */
#include "toolkit/render/UIAtlas.h"

#include <limits>

#include "engine/ComponentFields.h"
#include "toolkit/render/UIAssetHost.h"
#include "toolkit/render/UIAssetImport.h"

namespace toolkit {

void UIAtlas::SetSpriteMaterial(engine::Ref<UIMaterial> m) {
    // Setting the same material again sends no notice.
    if (m == mMaterial) return;
    mMaterial = std::move(m);
    MarkAsChanged();
}

// A linear search, so the first of two sprites with equal names is found. The pointer points into
// spriteList and lasts only until that list is changed.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const UISpriteData& s : spriteList)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> UIAtlas::GetListOfSprites(std::string_view match) const {
    std::vector<std::string> out;
    for (const UISpriteData& s : spriteList)
        if (match.empty() || s.name.find(match) != std::string::npos) out.push_back(s.name);
    return out;
}

int UIAtlas::AddChangeListener(Listener l) {
    mListeners.emplace_back(mNextId, std::move(l));
    // Returns the id stored with the listener, then steps on, so the next listener gets a
    // different one.
    return mNextId++;
}

void UIAtlas::RemoveChangeListener(int id) {
    for (size_t i = 0; i < mListeners.size(); ++i)
        if (mListeners[i].first == id) {
            mListeners.erase(mListeners.begin() + static_cast<long>(i));
            return;
        }
}

void UIAtlas::MarkAsChanged() {
    ++mChanges;
    // A listener may remove itself: walk a copy.
    const auto listeners = mListeners;
    // Because of the copy, a listener added during the walk is first called at the next change,
    // and one removed by an earlier listener still gets this call.
    for (const auto& [id, l] : listeners) l(*this);
}

// Built on the first call and kept; later calls return the same material. The atlas owns it, so
// the raw pointer is valid only while the atlas holds it.
engine::Material* UIAtlas::hudMaterial() {
    if (mHUDMaterial) return mHUDMaterial.get();
    const std::string key = hudShaderName + "_" + hudShaderGUID;
    UIAssetHost* host = UIAssetHost::Get();
    engine::Ref<engine::Shader> shader = host ? host->FindShader(key) : nullptr;
    // Fallback for when no host is installed or the host does not know the shader.
    if (!shader) shader = engine::Shader::Find("Mobile/Diffuse");
    mHUDMaterial = engine::MakeRef<engine::Material>(key, shader);
    if (PixelTexture* t = texture()) {
        // The engine's textures hold rows top first.
        engine::PixelBuffer px(static_cast<size_t>(t->width()) * t->height() * 4);  // every byte set below
        for (int y = 0; y < t->height(); ++y) {
            for (int x = 0; x < t->width(); ++x) {
                // GetPixel counts y from the bottom, so the flip makes row 0 of px the top row. It
                // also returns straight alpha, undoing the store's premultiplication.
                const engine::Color c = t->GetPixel(x, t->height() - 1 - y);
                uint8_t* p = &px[(static_cast<size_t>(y) * t->width() + x) * 4];
                p[0] = static_cast<uint8_t>(c.r * 255 + 0.5f), p[1] = static_cast<uint8_t>(c.g * 255 + 0.5f);
                p[2] = static_cast<uint8_t>(c.b * 255 + 0.5f), p[3] = static_cast<uint8_t>(c.a * 255 + 0.5f);
            }
        }
        engine::Ref<engine::Texture2D> main = engine::MakeRef<engine::Texture2D>(t->GetName(), 0, 0);
        main->SetPixelData(t->width(), t->height(), engine::TextureFormat::RGBA32, std::move(px));
        mHUDMaterial->SetTexture("_MainTex", main);
    }
    mHUDMaterial->SetColor("_Color", engine::Color::white());
    return mHUDMaterial.get();
}

void UIAtlas::DeclareFields(engine::Fields<UIAtlas>& f) {
    // Both names share one setter, which tells them apart by the field name it is given.
    f.Custom("texture", &UIAssetImport::SetAtlasField)
        .Custom("sprites", &UIAssetImport::SetAtlasField)
        .Field("pixelSize", &UIAtlas::pixelSize)
        .Min(std::numeric_limits<float>::denorm_min())  // above zero
        .Field("textureAsset", &UIAtlas::textureAsset)
        .Field("hudShaderName", &UIAtlas::hudShaderName)
        .Field("hudShaderGUID", &UIAtlas::hudShaderGUID);
}

void UIAtlas::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const UIAtlas&>(source);
    // The sprites are copied, so each atlas can change its own list, while the material is shared
    // by reference. The plain assignments send no notice to listeners.
    spriteList = o.spriteList;
    mMaterial = o.mMaterial;
}

}  // namespace toolkit
