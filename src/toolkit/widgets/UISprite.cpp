/*
 * Draws one named sprite of an atlas, which can be assigned directly or loaded by name through the
 * asset host. A load by name first looks for an atlas the host has kept, then asks for a load
 * whose callback assigns the atlas and runs onAtlasFinish. While an atlas is set, the sprite
 * listens to it and marks itself changed when it changes. A pending isResize waits until both
 * atlas and sprite name are there.
 */
#include "toolkit/widgets/UISprite.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIAssetHost.h"
#include "toolkit/render/UIAssetImport.h"

namespace toolkit {

UISprite::~UISprite() {
    // The listener captures this, so it must not stay in an atlas that lives on.
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
}

void UISprite::Listen() {
    if (!mAtlas) return;
    mListener = mAtlas->AddChangeListener([this](UIAtlas&) {
        MarkAsChanged();
        if (panel()) panel()->SetDirty();
    });
}

void UISprite::SetAtlas(engine::Ref<UIAtlas> a) {
    if (a != mAtlas) {
        // Has to happen while mAtlas is still the old atlas, as the listener id belongs to that
        // one.
        if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
        mListener = 0;
        mAtlas = std::move(a);
        Listen();
        MarkAsChanged();
    }
    // Runs for an unchanged atlas too, so an isResize set in the meantime still takes effect.
    Resize();
}

void UISprite::SetSpriteName(std::string name) {
    if (name.empty() && mSpriteName.empty()) return;
    if (name != mSpriteName) {
        mSpriteName = std::move(name);
        MarkAsChanged();
    }
    Resize();
}

UIMaterial* UISprite::material() const {
    // While colorChange is on, each request for the material sets the widget's colour to
    // spriteColor again, over any colour set elsewhere.
    if (colorChange) const_cast<UISprite*>(this)->SetColor(spriteColor);
    return mAtlas ? mAtlas->spriteMaterial() : nullptr;
}

void UISprite::SetAtlasName(std::optional<std::string> name) {
    if (!name || name->empty()) {
        m_atlasName.reset();
        SetAtlas(nullptr);
        return;
    }
    if (name == m_atlasName) return;
    m_atlasName = std::move(name);
    // getAtlas returns early while an atlas is set, so the old one goes first; the sprite has none
    // until the new one arrives.
    SetAtlas(nullptr);
    getAtlas();
}

void UISprite::getAtlas() {
    if (mAtlas || !m_atlasName || m_atlasName->empty()) return;
    UIAssetHost* host = UIAssetHost::Get();
    if (!host) return;
    // A kept object that is not an atlas is passed over and the load goes ahead.
    if (engine::Ref<engine::Object> kept = host->GetKept(*m_atlasName)) {
        // Another widget loaded it already.
        if (engine::Ref<UIAtlas> a = kept.As<UIAtlas>()) {
            SetAtlas(a);
            RunAtlasFinish();
            return;
        }
    }
    const bool sync =
        atlasLoadType == AtlasLoadType::Sync || (atlasLoadType == AtlasLoadType::GlobalSetting && host->IsSyncAtlas());
    // The load may finish after the sprite is gone, so the callback tests a reference instead of
    // using this.
    engine::Ref<UISprite> self(this);
    host->LoadAtlas(*m_atlasName, sync, [self](const std::string& assetName, engine::Ref<engine::Object> obj) {
        if (self) self->OnAtlasLoaded(assetName, obj.get());
    });
}

void UISprite::OnAtlasLoaded(const std::string& assetName, engine::Object* obj) {
    auto* go = dynamic_cast<engine::GameObject*>(obj);
    engine::Ref<UIAtlas> a = go ? go->GetComponent<UIAtlas>() : nullptr;
    if (!a) return;  // onAtlasFinish stays pending for a later success
    SetAtlas(a);
    // Kept under the requested name, where getAtlas of other sprites finds it without another
    // load.
    if (UIAssetHost* host = UIAssetHost::Get()) host->Keep(assetName, engine::Ref<engine::Object>(a.get()));
    if (m_isMakePixelPerfectByLoad) {
        // Sets the one-time request again, so each loaded atlas resizes the sprite, even if an
        // earlier one has used it up.
        isResize = true;
        Resize();
    }
    RunAtlasFinish();
}

void UISprite::RunAtlasFinish() {
    if (!onAtlasFinish) return;
    // Moved out and cleared before the call, so it runs once and may itself set a new
    // onAtlasFinish.
    std::function<void()> fn = std::move(onAtlasFinish);
    onAtlasFinish = nullptr;
    fn();
}

void UISprite::saveAtlasName() {
    if (mAtlas)
        m_atlasName = mAtlas->GetGameObject() ? mAtlas->GetGameObject()->GetName() : mAtlas->GetName();
    else
        m_atlasName.reset();
}

void UISprite::Resize() {
    // Without a name or atlas the request stays pending; SetAtlas and SetSpriteName try again.
    if (!isResize || mSpriteName.empty() || !mAtlas) return;
    isResize = false;
    MakePixelPerfect();
}

void UISprite::Start() {
    UIBasicSprite::Start();
    getAtlas();
}

const UISpriteData* UISprite::GetAtlasSprite() const { return mAtlas ? mAtlas->GetSprite(mSpriteName) : nullptr; }

void UISprite::MakePixelPerfect() {
    const UISpriteData* s = GetAtlasSprite();
    // Padding is added back: a sprite 60 wide with 2 on the left and right gives 64. Other types
    // keep their size and only get the base class's treatment.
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
        // In a texture 256 high, a sprite at y 64 with height 64 gets v = 1 - 128 / 256 = 0.5 and
        // height 0.25.
        return engine::Rect(x / tw, 1 - (y + h) / th, w / tw, h / th);
    };
    const engine::Rect outer = uv(s->x, s->y, s->width, s->height);
    // The inner rectangle is the outer one less the borders, still in texture shares, while the
    // border sizes passed to Fill stay in pixels.
    const engine::Rect inner = uv(s->x + s->borderLeft, s->y + s->borderTop, s->width - s->borderLeft - s->borderRight,
                                  s->height - s->borderTop - s->borderBottom);
    Fill(g, outer, inner,
         engine::Vector4(static_cast<float>(s->borderLeft), static_cast<float>(s->borderBottom),
                         static_cast<float>(s->borderRight), static_cast<float>(s->borderTop)),
         engine::Vector2(static_cast<float>(s->width), static_cast<float>(s->height)));
}

void UISprite::OnDestroy() {
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
    // Cleared so that the destructor does not remove the same listener again.
    mListener = 0;
    UIBasicSprite::OnDestroy();
}

void UISprite::DeclareFields(engine::Fields<UISprite>& f) {
    f.Base<UIBasicSprite>()
        .Field("spriteName", &UISprite::mSpriteName, &UISprite::SetSpriteName)
        .Custom("atlasName",
                [](UISprite& s, const nlohmann::json& v) {
                    if (!v.is_string()) return false;
                    s.m_atlasName = v.get<std::string>();  // loaded when the sprite starts
                    return true;
                })
        .Custom("atlas", &UIAssetImport::SetSpriteField)
        .Field("atlasLoadType", &UISprite::atlasLoadType)
        .Field("isResize", &UISprite::isResize)
        .Field("spriteColor", &UISprite::spriteColor)
        .Field("colorChange", &UISprite::colorChange);
}

void UISprite::CopyFrom(const engine::Component& source) {
    UIBasicSprite::CopyFrom(source);
    const auto& o = static_cast<const UISprite&>(source);
    // SetAtlas gives the copy its own listener. The name is then written directly, since
    // SetAtlasName would drop the atlas and fetch it again.
    SetAtlas(o.mAtlas);
    m_atlasName = o.m_atlasName;
}

}  // namespace toolkit
