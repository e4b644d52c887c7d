// The avatar preview hands the effects' alpha fades under an object the
// layer they draw on: the effects serve it, so a fade played afterwards
// puts its object on that layer, while other effect parts keep theirs.

#include <gtest/gtest.h>

#include "engine/LayerNames.h"
#include "system/effects/EffectServices.h"
#include "system/effects/EffectsFixture.h"
#include "system/effects/Efx_RenderAlpha.h"
#include "system/effects/Efx_RenderColor.h"
#include "system/world/CAvatarModel.h"

using engine::GameObject;
using engine::Ref;

namespace {

class AvatarPreviewEffectLayerTest : public effectstest::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        m_previous = AvatarEffectServices::Install(&EffectServices::Instance());
    }
    void TearDown() override {
        AvatarEffectServices::Install(m_previous);
        EffectsFixture::TearDown();
    }

private:
    AvatarEffectServices* m_previous = nullptr;
};

TEST_F(AvatarPreviewEffectLayerTest, AlphaFadesUnderTheObjectTakeTheLayerInactiveOnesIncluded) {
    engine::LayerNames::SetLayerName(26, "avatarUIEfx");
    Ref<GameObject> host = GameObject::Create("role_show");
    Ref<CAvatarModel> preview = host->AddComponent<CAvatarModel>();

    Ref<GameObject> root = GameObject::Create("wing");
    Ref<Efx_RenderAlpha> top = root->AddComponent<Efx_RenderAlpha>();
    Ref<GameObject> hidden = GameObject::Create("glow");
    hidden->GetTransform()->SetParent(root->GetTransform());
    Ref<Efx_RenderAlpha> deep = hidden->AddComponent<Efx_RenderAlpha>();
    Ref<Efx_RenderColor> colour = hidden->AddComponent<Efx_RenderColor>();
    hidden->SetActive(false);
    Ref<GameObject> outside = GameObject::Create("other");
    Ref<Efx_RenderAlpha> elsewhere = outside->AddComponent<Efx_RenderAlpha>();

    preview->SetGameObjectLayer(root.get(), "avatarUIEfx");
    EXPECT_EQ(top->layer, "avatarUIEfx");
    EXPECT_EQ(deep->layer, "avatarUIEfx");
    EXPECT_EQ(colour->layer, "Effect");
    EXPECT_EQ(elsewhere->layer, "Effect");
    preview->SetGameObjectLayer(nullptr, "x");  // a missing object: nothing

    deep->play();
    EXPECT_TRUE(hidden->GetActiveSelf());
    EXPECT_EQ(hidden->GetLayer(), 26);

    preview.reset();
    for (GameObject* go : {host.get(), root.get(), outside.get()}) GameObject::DestroyImmediate(go);
}

}  // namespace
