// Procedural meshes on a filter, render targets, image passes and the blit
// log, device support switches, and the pipeline settings asset's JSON.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/ForwardPipelineAsset.h"
#include "engine/Graphics.h"
#include "engine/ImageEffect.h"
#include "engine/JsonUtility.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/QualitySettings.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "support/EngineHarness.h"

using namespace engine;
using nlohmann::json;

namespace {

class RenderTargetsTest : public support::EngineHarness {};

// A unit quad in the XZ plane, uv following x and z.
Ref<Mesh> Quad() {
    Ref<Mesh> m = MakeRef<Mesh>("quad");
    // Bit 0 of the index picks the x side and bit 1 the z side, so vertex 3 is the (0.5, 0.5)
    // corner. The uv list follows the same order, and the filter test moves vertices[3] counting
    // on it.
    m->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Both triangles share the edge between 0 and 3 and must wind alike. The second gives (v2 -
    // v0) x (v3 - v0) = (0, 0, 1) x (1, 0, 1) = (0, 1, 0), the same way as the first, so normals
    // at shared corners do not cancel.
    m->triangles = {0, 3, 1, 0, 2, 3};
    return m;
}

TEST_F(RenderTargetsTest, MeshNormalsTangentsAndBoundsFollowTheGeometry) {
    Ref<Mesh> m = Quad();
    m->RecalculateNormals();
    m->RecalculateTangents();
    m->RecalculateBounds();
    // The size checks use ASSERT because the loop below indexes four entries; a short array ends
    // the test here instead of being read past its end.
    ASSERT_EQ(m->normals.size(), 4u);
    ASSERT_EQ(m->tangents.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // (0, 3, 1): (v3 - v0) x (v1 - v0) = (1, 0, 1) x (1, 0, 0) = (0, 1, 0).
        EXPECT_NEAR(m->normals[i].y, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(m->tangents[i].x, 1.0f, 1e-6f) << i;  // u grows along +x
        // Only the size of w is checked, so either handedness sign passes.
        EXPECT_NEAR(std::abs(m->tangents[i].w), 1.0f, 1e-6f);
    }
    EXPECT_NEAR(m->bounds.size().x, 1.0f, 1e-6f);
    EXPECT_NEAR(m->bounds.size().z, 1.0f, 1e-6f);
    EXPECT_TRUE(m->IsValid());

    // Without uv there is no tangent frame: tangents are cleared, not guessed.
    m->uv.clear();
    // The tangents from the first call are still in the mesh at this point, so an empty array
    // shows that this call removed them.
    m->RecalculateTangents();
    EXPECT_TRUE(m->tangents.empty());
}

TEST_F(RenderTargetsTest, FilterCopiesTheSharedMeshOnceAndDestroyIsDeferredToTheFrameEnd) {
    Ref<GameObject> go = GameObject::Create("grid");
    Ref<MeshFilter> f = go->AddComponent<MeshFilter>();
    Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
    Ref<Mesh> shared = Quad();
    f->SetSharedMesh(shared);
    // The first GetMesh call also puts the copy in the filter's shared slot. That is why
    // destroying own further down makes GetSharedMesh come back empty although the original quad
    // is still alive.
    Ref<Mesh> own = f->GetMesh();
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), shared.get());
    EXPECT_EQ(f->GetMesh().get(), own.get());  // made once
    own->vertices[3] = {2, 0, 2};
    EXPECT_EQ(shared->vertices[3].x, 0.5f);
    // Vertex 3 moved from x = 0.5 to x = 2 and the test calls no RecalculateBounds, yet the
    // renderer's bounds must already reach 2.
    EXPECT_NEAR(r->GetBounds().max().x, 2.0f, 1e-6f);  // the renderer draws the filter's mesh

    GameObject::Destroy(own);
    EXPECT_TRUE(f->GetSharedMesh());  // still there until the frame ends
    Step();
    // The test still holds own here, so the empty result comes from the destruction and not from
    // the last reference going away.
    EXPECT_FALSE(f->GetSharedMesh());
    GameObject::Destroy(go);
    Step();
}

// Two passes that copy through and record what they were handed.
class CopyPass : public ImageEffect {
public:
    // Each call makes two blits, source to a half-size temporary and from there to the
    // destination. A null destination is handed on to Blit unchanged, which is how the last pass
    // reaches the screen.
    void OnRenderImage(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination) override {
        sources.push_back(source);
        destinations.push_back(destination);
        Ref<RenderTexture> tmp = RenderTexture::GetTemporary(source->GetWidth() / 2, source->GetHeight() / 2);
        Graphics::Blit(source, tmp);
        Graphics::Blit(tmp, destination);
        // The temporary is the source of the second blit, so it can go back to the pool only after
        // that blit.
        if (release) RenderTexture::ReleaseTemporary(tmp);
    }
    bool release = true;
    // One entry is added per rendered frame, so index 0 stays the first frame after later steps.
    std::vector<Ref<RenderTexture>> sources, destinations;
};

TEST_F(RenderTargetsTest, ImagePassesChainInComponentOrderAndTheEngineReleasesItsBuffers) {
    Graphics::SetBlitLogging(true);
    Ref<GameObject> go = GameObject::Create("cam");
    go->AddComponent<Camera>();
    Ref<CopyPass> a = go->AddComponent<CopyPass>();
    Ref<CopyPass> b = go->AddComponent<CopyPass>();
    Step();
    ASSERT_EQ(a->sources.size(), 1u);
    ASSERT_EQ(b->sources.size(), 1u);
    EXPECT_EQ(a->sources[0]->GetWidth(), Screen::GetWidth());
    EXPECT_EQ(a->destinations[0].get(), b->sources[0].get());  // a writes what b reads
    EXPECT_FALSE(b->destinations[0]);                          // the last pass writes the screen
    // The passes still hold references to these textures in their lists, so the count follows
    // explicit releases and not reference counts.
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 0);
    // This local hides the harness's log, which other tests query with Contains.
    const auto& log = Graphics::GetBlitLog();
    // Two passes with two blits each: entries 0 and 1 belong to a, 2 and 3 to b, so entry 3 is the
    // write to the screen.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].source.get(), a->sources[0].get());
    EXPECT_FALSE(log[3].destination);

    // The next frame reuses the pooled buffers; a pass that keeps one leaks it visibly.
    const int created = RenderTexture::TemporaryCreated();
    // From here b keeps its half-size temporary. The pool can still serve the whole frame from
    // returned buffers, so the created count stays the same while one buffer remains in use.
    b->release = false;
    Step();
    EXPECT_EQ(RenderTexture::TemporaryCreated(), created);
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 1);
    a.reset();
    b.reset();
    GameObject::Destroy(go);
    Step();
}

TEST_F(RenderTargetsTest, ReleasingATextureThatIsNotTemporaryIsRefused) {
    Ref<RenderTexture> own = MakeRef<RenderTexture>(64, 64);
    // This texture was constructed directly and never came from GetTemporary, so the call only
    // warns.
    RenderTexture::ReleaseTemporary(own);
    EXPECT_TRUE(log.Contains(LogType::Warning, "not a temporary texture"));
    Ref<RenderTexture> t = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(t);
    RenderTexture::ReleaseTemporary(t);  // twice: the count stays at 0
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 0);
}

TEST_F(RenderTargetsTest, SupportQueriesFollowTheSwitches) {
    Ref<Shader> bloom = Shader::Find("Hidden/MobileBloom");
    EXPECT_TRUE(SystemInfo::SupportsImageEffects());
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RGB565));
    EXPECT_TRUE(SystemInfo::IsShaderSupported(bloom.get()));
    // A null shader is answered with false, so callers may pass a failed lookup straight in.
    EXPECT_FALSE(SystemInfo::IsShaderSupported(nullptr));
    SystemInfo::SetRenderTextureFormatSupported(RenderTextureFormat::RGB565, false);
    // The switch goes by shader name and also affects the reference found earlier, so support is
    // decided at each query and not fixed by Find.
    SystemInfo::SetShaderSupported("Hidden/MobileBloom", false);
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RGB565));
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGB32));
    EXPECT_FALSE(SystemInfo::IsShaderSupported(bloom.get()));
    // The general switch overrides the per-format ones: ARGB32 was still supported just above and
    // is refused after this.
    SystemInfo::SetSupportsRenderTextures(false);
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGB32));
}

TEST_F(RenderTargetsTest, PipelineSettingsRoundTripThroughJsonAndOverwriteOnlyWhatTheTextNames) {
    Ref<ForwardPipelineAsset> a = MakeRef<ForwardPipelineAsset>();
    const json before = json::parse(JsonUtility::ToJson(a.get()));
    ASSERT_TRUE(before.contains("m_RenderScale"));
    EXPECT_TRUE(before["m_Cascade4Split"].is_object());
    EXPECT_TRUE(before["m_RendererDataList"].is_array());

    // Only y is named inside the nested object, to show that nested values are merged member by
    // member.
    json change = {{"m_RenderScale", 0.75}, {"m_MSAA", 4}, {"m_Cascade4Split", {{"y", 0.5}}}};
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(change.dump(), a.get()));
    json after = json::parse(JsonUtility::ToJson(a.get()));
    EXPECT_FLOAT_EQ(after["m_RenderScale"].get<float>(), 0.75f);
    EXPECT_EQ(after["m_MSAA"], 4);
    EXPECT_FLOAT_EQ(after["m_Cascade4Split"]["y"].get<float>(), 0.5f);
    // x keeps its 0.067, which would be lost if the nested object were replaced as a whole.
    EXPECT_FLOAT_EQ(after["m_Cascade4Split"]["x"].get<float>(), 0.067f);
    // The three changed fields are put back in the parsed copy only, so that comparing the whole
    // documents exposes any other change. The asset itself keeps its new values, and the later
    // check for m_MSAA == 4 depends on that.
    after["m_RenderScale"] = before["m_RenderScale"];
    after["m_MSAA"] = before["m_MSAA"];
    after["m_Cascade4Split"] = before["m_Cascade4Split"];
    EXPECT_EQ(after, before);  // nothing else moved

    // A value of the wrong form keeps its field and is reported; the rest applies.
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(R"({"m_MSAA": "eight", "m_SupportsHDR": false})", a.get()));
    EXPECT_EQ(a->m_MSAA, 4);
    // A false return does not mean that nothing was applied: this field changed in the same call
    // that rejected m_MSAA.
    EXPECT_FALSE(a->m_SupportsHDR);
    EXPECT_TRUE(log.Contains(LogType::Warning, "m_MSAA has the wrong form"));
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite("{not json", a.get()));

    QualitySettings::SetRenderPipeline(a);
    EXPECT_EQ(QualitySettings::GetRenderPipeline().get(), a.get());
    EXPECT_EQ(QualitySettings::GetRenderPipelineAssignCount(), 1);
}

}  // namespace
