// Effects marked to keep their own facing stay turned to world forward
// while the avatar under them turns; the others turn with it.

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "system/effects/EffectServices.h"
#include "system/effects/EffectsFixture.h"
#include "system/world/CAvatar.h"

using namespace effectstest;
using engine::GameObject;
using engine::Ref;

namespace {

class DetachedEffectTurnTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        m_previous = AvatarEffectServices::Install(&EffectServices::Instance());
    }
    void TearDown() override {
        AvatarEffectServices::Install(m_previous);
        EffectsFixture::TearDown();
    }
    AvatarEffectServices* m_previous = nullptr;
};

TEST_F(DetachedEffectTurnTest, MarkedEffectsKeepFacingWorldForwardWhileTheAvatarTurns) {
    Ref<GameObject> body = GameObject::Create("walker");
    Ref<CAvatar> avatar = body->AddComponent<CAvatar>();
    auto effect = [&](const char* name, bool detached, GameObject* parent) {
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        Ref<FXController> fx = go->AddComponent<FXController>();
        fx->PlayOnActive = false;
        fx->isDetachParentObject = detached;
        return go;
    };
    Ref<GameObject> aura = effect("aura", true, body.get());
    Ref<GameObject> held = effect("held", false, body.get());
    Ref<GameObject> hidden = GameObject::Create("hidden");
    hidden->GetTransform()->SetParent(body->GetTransform(), false);
    hidden->SetActive(false);
    Ref<GameObject> asleep = effect("asleep", true, hidden.get());

    // Frames of 1/32 s: a step's share of the turn is more than the whole,
    // so the body faces its yaw in one frame and the marked effect faces
    // forward in the same one.
    avatar->moveMotion->setAngleDesireY({0, 90, 0});
    Step(2, 1.0f / 32);
    EXPECT_TRUE(avatar->moveMotion->isTurnto);
    EXPECT_NEAR(body->GetTransform()->GetEulerAngles().y, 90, 1e-3);
    const float auraYaw = aura->GetTransform()->GetEulerAngles().y;
    EXPECT_NEAR(auraYaw > 180 ? auraYaw - 360 : auraYaw, 0, 1e-3);
    EXPECT_NEAR(held->GetTransform()->GetEulerAngles().y, 90, 1e-3);
    // An effect under an inactive object is left to turn with the body.
    EXPECT_NEAR(asleep->GetTransform()->GetEulerAngles().y, 90, 1e-3);
}

}  // namespace
