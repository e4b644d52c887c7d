// Particles inside a scrolling panel: the band of the panel's visible
// region, relative to the UI root, taken once (ParticleClip, on material
// copies switched to the clipping shaders) or at every physics step
// (ClipParticle, on the shared materials). The expected band is read off
// the panel's own world corners.

#include <gtest/gtest.h>

#include "engine/MeshRenderer.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SystemInfo.h"
#include "support/SystemState.h"
#include "system/effects/ClipParticle.h"
#include "system/effects/ParticleClip.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIPanel.h"

using namespace engine;

namespace {

// Drives ParticleClip and ClipParticle against a real soft-clipped panel under a UI root and
// compares the band they write with the panel's own corners. Every case adds emitters with a
// material of their own, adds the component under test, and steps the harness so that it starts
// before anything is checked. ParticleClip works on per-renderer material copies when DoClip is
// called, while ClipParticle writes to the shared materials as the simulation runs. The results
// are read from the materials and the log.
class ParticleClipTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        root = toolkit::UIKit::CreateUI(5, 720);
        // The root stands off the origin, so a world y and a root-relative y differ by 3; a band
        // left in world space would fail the comparisons.
        root->GetTransform()->SetPosition({4, 3, 0});
        Ref<GameObject> go = toolkit::UIKit::AddChild(root.get());
        go->GetTransform()->SetLocalPosition({10, 100, 0});
        panel = go->AddComponent<toolkit::UIPanel>();
        panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        // Centre (0, 20) and size 300 by 200 in UI units. The height of 200 is what the band's
        // height is checked against.
        panel->SetBaseClipRegion({0, 20, 300, 200});
    }
    void TearDown() override {
        // The component handle goes before its object is destroyed, and the UI tree goes before
        // the harness shuts down.
        panel.reset();
        GameObject::DestroyImmediate(root.get());
        root.reset();
        SystemHarness::TearDown();
    }
    // The visible band's bottom and top, relative to the root.
    float Bottom() const { return panel->worldCorners()[0].y - root->GetTransform()->GetPosition().y; }
    // Corner 0 is at the bottom and corner 1 at the top. Both helpers read the corners anew at
    // each call, so after a scroll they give the moved band.
    float Top() const { return panel->worldCorners()[1].y - root->GetTransform()->GetPosition().y; }

    // A child of the panel drawing with a material of that shader.
    template <typename R = ParticleSystemRenderer>
    Ref<R> Emitter(const char* name, const char* shader, GameObject* parent = nullptr) {
        // Each emitter gets a new material named after it, so a value written for one renderer
        // cannot show up on another. Without a parent argument the object hangs under the panel,
        // keeping its local transform.
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent ? parent->GetTransform() : panel->GetTransform(), false);
        Ref<R> r = go->AddComponent<R>();
        r->SetSharedMaterial(MakeRef<Material>(std::string(name) + "_mat", Shader::Find(shader)));
        return r;
    }

    Ref<GameObject> root;
    Ref<toolkit::UIPanel> panel;
};

TEST_F(ParticleClipTest, DoClipSwitchesTheParticleCopiesUnderAnObjectToTheClipShadersWithTheBandOfStart) {
    Ref<ParticleSystemRenderer> add = Emitter("add", "Particles/Additive");
    Ref<GameObject> hidden = GameObject::Create("hidden");
    hidden->GetTransform()->SetParent(panel->GetTransform(), false);
    Ref<MeshRenderer> blend = Emitter<MeshRenderer>("blend", "Particles/Alpha Blended", hidden.get());
    // The mesh renderer sits under an inactive object, so DoClip must search inactive children and
    // must not be limited to particle renderers.
    hidden->SetActive(false);
    Ref<ParticleSystemRenderer> other = Emitter("other", "Unlit/Transparent");
    Ref<ParticleClip> clip = panel->GetGameObject()->AddComponent<ParticleClip>();
    // The root, the panel and the band are found when the component starts, so DoClip has nothing
    // to write before this step.
    Step(1);
    ASSERT_EQ(clip->_uiroot.get(), root->GetComponent<toolkit::UIViewRoot>().get());
    ASSERT_EQ(clip->_panel.get(), panel.get());
    EXPECT_NEAR(clip->minY, Bottom(), 1e-5);
    EXPECT_NEAR(clip->maxY, Top(), 1e-5);
    // The root maps 720 units to a world height of 2, so 200 units give 200 * 2 / 720, about
    // 0.556.
    EXPECT_NEAR(clip->maxY - clip->minY, 200 * 2.0f / 720, 1e-5);

    clip->DoClip(panel->GetTransform());
    for (Renderer* r : {static_cast<Renderer*>(add.get()), static_cast<Renderer*>(blend.get())}) {
        const Ref<Material>& own = r->GetMaterials().front();
        EXPECT_EQ(own->GetShader()->GetName(), r->GetSharedMaterial()->GetShader()->GetName() + "_Clip");
        EXPECT_FLOAT_EQ(own->GetFloat("_MinY"), clip->minY);
        EXPECT_FLOAT_EQ(own->GetFloat("_MaxY"), clip->maxY);
        EXPECT_FALSE(r->GetSharedMaterial()->HasProperty("_MinY"));
    }
    EXPECT_EQ(add->GetSharedMaterial()->GetShader()->GetName(), "Particles/Additive");
    // A material of another shader is not copied.
    EXPECT_FALSE(other->HasMaterialInstances());

    // The band is that of start: a later scroll does not move it, and a
    // switched material no longer matches, so a second pass leaves it.
    panel->SetClipOffset({0, 40});
    // -7 is a marker no real band would give here: if the second pass wrote the band again, it
    // would be replaced by minY.
    add->GetMaterials().front()->SetFloat("_MinY", -7);
    clip->DoClip(panel->GetTransform());
    EXPECT_EQ(add->GetMaterials().front()->GetFloat("_MinY"), -7);
    clip->DoClip(nullptr);
}

TEST_F(ParticleClipTest, AClipVariantTheDeviceLacksKeepsTheOriginalShader) {
    // The variant is withdrawn before DoClip looks it up. Only the additive one is missing, so the
    // blended emitter shows that one failed lookup does not stop the others.
    SystemInfo::SetShaderSupported("Particles/Additive_Clip", false);
    Ref<ParticleSystemRenderer> add = Emitter("add", "Particles/Additive");
    Ref<ParticleSystemRenderer> blend = Emitter("blend", "Particles/Alpha Blended");
    Ref<ParticleClip> clip = panel->GetGameObject()->AddComponent<ParticleClip>();
    Step(1);
    clip->DoClip(panel->GetTransform());
    const Ref<Material>& kept = add->GetMaterials().front();
    EXPECT_EQ(kept->GetShader()->GetName(), "Particles/Additive");
    // The band goes only to materials that were switched; one that keeps its shader gets no clip
    // values.
    EXPECT_FALSE(kept->HasProperty("_MinY"));
    EXPECT_TRUE(log.Contains("no shader Particles/Additive_Clip"));
    EXPECT_EQ(blend->GetMaterials().front()->GetShader()->GetName(), "Particles/Alpha Blended_Clip");
}

TEST_F(ParticleClipTest, WithoutAUIRootThereIsNoBandAndNothingIsSwitched) {
    Ref<GameObject> loose = GameObject::Create("loose");
    // This panel has no UI root above it, so there is nothing to measure the band against.
    loose->AddComponent<toolkit::UIPanel>();
    Ref<ParticleSystemRenderer> add = Emitter("add", "Particles/Additive", loose.get());
    Ref<ParticleClip> clip = loose->AddComponent<ParticleClip>();
    Ref<ClipParticle> live = loose->AddComponent<ClipParticle>();
    Step(2);
    clip->DoClip(loose->GetTransform());
    EXPECT_FALSE(add->HasMaterialInstances());
    EXPECT_FALSE(add->GetSharedMaterial()->HasProperty("_MinY"));
    EXPECT_TRUE(log.Contains("no clip band"));
    // The object is outside the fixture's UI tree, so destroying the root in TearDown would not
    // remove it.
    GameObject::DestroyImmediate(loose.get());
}

TEST_F(ParticleClipTest, ClipParticleWritesTheLiveBandOnTheSharedMaterialsOfActiveRenderers) {
    // The materials already use the clipping shader: this case is about the two values written to
    // them, not about a switch of shader.
    Ref<ParticleSystemRenderer> add = Emitter("add", "Particles/Additive_Clip");
    Ref<ParticleSystemRenderer> off = Emitter("off", "Particles/Additive_Clip");
    off->GetGameObject()->SetActive(false);
    Ref<ClipParticle> live = panel->GetGameObject()->AddComponent<ClipParticle>();
    Step(2);
    // The handle is kept across the scroll, so the later checks read the very same material and
    // not a copy.
    const Ref<Material> shared = add->GetSharedMaterial();
    EXPECT_NEAR(shared->GetFloat("_MinY"), Bottom(), 1e-5);
    EXPECT_NEAR(shared->GetFloat("_MaxY"), Top(), 1e-5);
    EXPECT_FALSE(add->HasMaterialInstances());
    EXPECT_FALSE(off->GetSharedMaterial()->HasProperty("_MinY"));

    // Scrolling moves the band at the next physics step.
    const float before = shared->GetFloat("_MinY");
    panel->SetClipOffset({0, 40});
    Step(2);
    EXPECT_NEAR(shared->GetFloat("_MinY"), Bottom(), 1e-5);
    // A scroll of 40 units moves the band up by 40 * 2 / 720, about 0.111, while its height stays
    // the same.
    EXPECT_NEAR(shared->GetFloat("_MinY") - before, 40 * 2.0f / 720, 1e-5);
    EXPECT_NEAR(shared->GetFloat("_MaxY"), Top(), 1e-5);
}

}  // namespace
