/*
 * Shows a single texture, or the part of it that a UV rectangle selects, and can fetch that
 * texture by name through UIAssetHost. SetTextureName stores the name, drops the old texture and
 * calls getTexture, which sets the result itself or leaves that to a callback given to the host.
 * Both routes end in SetMainTexture, which marks the geometry changed and the panel dirty. A name
 * read from a document waits until Start.
 */
#include "toolkit/widgets/UITexture.h"

#include "engine/ComponentFields.h"
#include "engine/Log.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIAssetHost.h"
#include "toolkit/render/UIAssetImport.h"

namespace toolkit {

// The widget's own texture wins over the material's, so there may be something to draw while
// mTexture is null. getTexture tests mTexture alone and still loads in that case.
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

// An assigned material wins, even with a different texture. The own material is built on first use
// and replaced once mTexture differs, so don't keep the returned pointer across a texture change.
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
    // A 256x128 texture with a rectangle 0.5 wide and 1 high gives 128x128. The size is set before
    // the base call, which picks its half-pixel offset from the final width and height.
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

void UITexture::SetTextureName(std::optional<std::string> name) {
    if (!name || name->empty()) {
        m_textureName.reset();
        SetMainTexture(nullptr);
        return;
    }
    // Repeating the current name does not retry a failed load; calling getTexture does.
    if (name == m_textureName) return;
    m_textureName = std::move(name);
    // The old texture has to go first, because getTexture returns at once while mTexture is set.
    SetMainTexture(nullptr);
    getTexture();
}

// The empty test comes first because front() needs at least one character. Two dots are refused
// anywhere, so "a..b" fails too.
bool UITexture::IsSafeTextureName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
           name.front() != '/';
}

void UITexture::getTexture() {
    if (mTexture || !m_textureName || m_textureName->empty()) return;
    UIAssetHost* host = UIAssetHost::Get();
    if (!host) return;
    const std::string name = *m_textureName;
    // Type 2 reads on the spot and ignores tuLoadType, which matters for type 1 only.
    if (m_loadType == 2) {
        if (!IsSafeTextureName(name)) {
            engine::Log::Error("getTexture refused the texture name: " + name);
            return;
        }
        engine::Ref<PixelTexture> t = host->ReadShippedTexture(name, m_resource_folder);
        if (!t) {
            engine::Log::Error("!!!!!!!!!!!!!!!!! getTexture fail for name:" + name);
            return;
        }
        SetMainTexture(t);
        return;
    }
    if (m_loadType != 1) return;
    const bool sync =
        tuLoadType == TULoadType::Sync || (tuLoadType == TULoadType::GlobalSetting && host->IsSyncTexture());
    engine::Ref<UITexture> self(this);
    host->LoadTexture(name, sync, [self](const std::string&, engine::Ref<engine::Object> obj) {
        // The load may finish after the widget is gone, so self is tested before use.
        if (!self) return;
        // A texture set meanwhile stays.
        if (!self->mTexture) {
            if (engine::Ref<PixelTexture> t = obj.As<PixelTexture>()) self->SetMainTexture(t);
        }
        // Also runs when the load gave no texture.
        if (self->m_isMakePixelPerfectByLoad) self->MakePixelPerfect();
    });
}

void UITexture::saveTextureName() {
    if (mTexture)
        m_textureName = mTexture->GetName();
    else
        m_textureName.reset();
}

void UITexture::Start() {
    UIBasicSprite::Start();
    // The name is taken from the texture before it is dropped, and dropping it lets getTexture
    // load again. Without the flag, a texture already set stays.
    if (m_reloadOnStart && mTexture) {
        m_textureName = mTexture->GetName();
        SetMainTexture(nullptr);
    }
    getTexture();
}

void UITexture::DeclareFields(engine::Fields<UITexture>& f) {
    f.Base<UIBasicSprite>()
        .Custom("textureName",
                [](UITexture& t, const nlohmann::json& v) {
                    if (!v.is_string()) return false;
                    // Stored without SetTextureName, so no load begins before the load type and
                    // folder have been read as well.
                    t.m_textureName = v.get<std::string>();  // loaded when the widget starts
                    return true;
                })
        .Field("m_loadType", &UITexture::m_loadType)
        .Field("m_resource_folder", &UITexture::m_resource_folder)
        .Field("m_reloadOnStart", &UITexture::m_reloadOnStart)
        .Field("tuLoadType", &UITexture::tuLoadType)
        .Custom("mainTexture", &UIAssetImport::SetTextureField)
        .Field("uvRect", &UITexture::mRect, &UITexture::SetUVRect);
}

// mOwnMaterial is not copied; the copy builds its own when material() first needs it.
void UITexture::CopyFrom(const engine::Component& source) {
    UIBasicSprite::CopyFrom(source);
    const auto& o = static_cast<const UITexture&>(source);
    mTexture = o.mTexture;
    m_textureName = o.m_textureName;
}

}  // namespace toolkit
