// Renderers' shared materials against their own copies, particle emitters
// as recorders, and the shaders the engine itself provides.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectDocument.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "support/EngineHarness.h"

using namespace engine;
using nlohmann::json;

namespace {

class RendererTest : public support::EngineHarness {};

TEST_F(RendererTest, OwnCopiesAreMadeOnceOnFirstAccessAndCounted) {
    Ref<Material> a = MakeRef<Material>("a"), b = MakeRef<Material>("b");
    Ref<GameObject> go = GameObject::Create("r");
    Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({a, b});
    // The counter is static and shared by all renderers, so the test compares against a starting
    // value instead of expecting absolute numbers.
    const uint64_t before = Renderer::MaterialCopiesMade();
    r->GetSharedMaterials();
    // The write lands on a itself, so the copy made later starts with _X = 1.
    r->GetSharedMaterial()->SetFloat("_X", 1);  // shared writes copy nothing
    EXPECT_EQ(Renderer::MaterialCopiesMade(), before);
    EXPECT_FALSE(r->HasMaterialInstances());

    const auto own = r->GetMaterials();
    ASSERT_EQ(own.size(), 2u);
    // One GetMaterials call copies both slots, which adds two to the counter.
    EXPECT_EQ(Renderer::MaterialCopiesMade(), before + 2);
    EXPECT_NE(own[0], a);
    EXPECT_EQ(own[1]->GetName(), "b (Instance)");
    EXPECT_FLOAT_EQ(own[0]->GetFloat("_X"), 1);  // a copy of the state at the time
    r->GetMaterials();
    r->GetMaterial();
    // The single-material getter uses the copies that already exist, so neither call adds to the
    // count.
    EXPECT_EQ(Renderer::MaterialCopiesMade(), before + 2);
    own[0]->SetFloat("_X", 5);
    EXPECT_FLOAT_EQ(a->GetFloat("_X"), 1);

    // New shared materials drop the copies; the next access makes new ones.
    r->SetSharedMaterial(b);
    // SetSharedMaterial replaces slot 0 only: {a, b} becomes {b, b} and the size stays 2.
    EXPECT_EQ(r->GetSharedMaterials().size(), 2u);
    EXPECT_EQ(r->GetMaterials()[0]->GetName(), "b (Instance)");
    // Two copies from the first access and two from this one make four. Slot 1 is copied again
    // although its shared material did not change, because the whole set was dropped.
    EXPECT_EQ(Renderer::MaterialCopiesMade(), before + 4);
}

TEST_F(RendererTest, ParticleTemplateCopiesShareMaterialsAndStartUnplayed) {
    Ref<GameObject> tmpl = ObjectDocument::BuildTemplate(json::parse(R"J({
        "name": "efx", "components": [
            {"type": "ParticleSystem", "fields": {"simulationSpeed": 2.5, "scalingMode": 0, "playOnAwake": false}},
            {"type": "ParticleSystemRenderer", "fields": {"sortingOrder": 7}}]})J"),
                                                         "test");
    ASSERT_TRUE(tmpl);
    Ref<Material> mat = MakeRef<Material>("m", Shader::Find("Particles/Additive"));
    Ref<Material> trail = MakeRef<Material>("t");
    Ref<ParticleSystemRenderer> tr = tmpl->GetComponent<ParticleSystemRenderer>();
    tr->SetSharedMaterial(mat);
    tr->SetTrailMaterial(trail);
    // The template is played on purpose, so that the zero play count on the copy proves that run
    // state is not carried over.
    tmpl->GetComponent<ParticleSystem>()->Play();

    Ref<GameObject> copy = GameObject::Instantiate(tmpl);
    Ref<ParticleSystem> ps = copy->GetComponent<ParticleSystem>();
    Ref<ParticleSystemRenderer> pr = copy->GetComponent<ParticleSystemRenderer>();
    ASSERT_TRUE(ps && pr);
    EXPECT_FLOAT_EQ(ps->GetSimulationSpeed(), 2.5f);
    // The document gives scalingMode as the number 0, which reads as Hierarchy.
    EXPECT_EQ(ps->GetScalingMode(), ParticleSystemScalingMode::Hierarchy);
    EXPECT_EQ(ps->GetPlayCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());  // playOnAwake off
    EXPECT_EQ(pr->GetSortingOrder(), 7);
    // The copy must point at the very same material objects. Taking them over must not go through
    // the getters that make copies, as the HasMaterialInstances check below confirms.
    EXPECT_EQ(pr->GetSharedMaterial(), mat);
    EXPECT_EQ(pr->GetTrailMaterial(), trail);
    EXPECT_FALSE(pr->HasMaterialInstances());

    ps->Clear();
    ps->Play();
    ps->Play();
    EXPECT_EQ(ps->GetClearCount(), 1);
    // Each Play call counts, even one made while the system is already playing.
    EXPECT_EQ(ps->GetPlayCount(), 2);
    EXPECT_TRUE(ps->IsPlaying());
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    GameObject::DestroyImmediate(copy.get());
    GameObject::DestroyImmediate(tmpl.get());
}

TEST_F(RendererTest, BuiltinShadersIncludeTheClipVariants) {
    struct Case {
        const char* name;
        // True when the shader is expected to declare both _MinY and _MaxY.
        bool clip;
    };
    for (const Case& c : {Case{"Mobile/Diffuse", false}, Case{"Particles/Additive", false},
                          Case{"Particles/Additive_Clip", true}, Case{"Particles/Alpha Blended_Clip", true}}) {
        Ref<Shader> s = Shader::Find(c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->GetName(), c.name);
        EXPECT_EQ(s, Shader::Find(c.name)) << "one instance per name";
        // Both properties are needed; a shader with just one of them counts as having no band.
        const bool band = std::count(s->properties.begin(), s->properties.end(), "_MinY") &&
                          std::count(s->properties.begin(), s->properties.end(), "_MaxY");
        EXPECT_EQ(band, c.clip) << c.name;
    }
    // Find does not derive a clip variant from a known base name: Mobile/Diffuse exists, but this
    // name gives null.
    EXPECT_FALSE(Shader::Find("Mobile/Diffuse_Clip"));
    // The lookup is case-sensitive: _Clip is found above and _clip is not.
    EXPECT_FALSE(Shader::Find("Particles/Additive_clip"));
}

}  // namespace
