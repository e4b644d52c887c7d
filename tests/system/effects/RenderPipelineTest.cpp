// The scripts' pipeline settings (read, change existing keys only, from a
// script table) and the bloom image pass read back from the blit log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/ForwardPipelineAsset.h"
#include "engine/Graphics.h"
#include "engine/QualitySettings.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "support/LuaFixture.h"
#include "support/SystemState.h"
#include "system/effects/CUniversalRP.h"
#include "system/effects/IMGE_Bloom.h"

// Checks that pipeline settings can be read and changed through CUniversalRP, from C++ and from
// Lua, and that the bloom pass issues the expected blits. The settings cases install an asset,
// call Modify and look at both the asset's fields and the JSON that GetSetting returns. The script
// case first registers the binding declared here in a Lua state. The bloom cases render frames
// with blit logging on and judge the pass by the sources, targets, pass numbers and parameters
// recorded for the latest frame.
void RegisterCUniversalRP(lua_State* L);

using namespace engine;
using nlohmann::json;

namespace {

class PipelineSettingsTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        // The fixture keeps a handle to the installed asset, because Modify changes that same
        // object and the tests read its fields directly.
        asset = MakeRef<ForwardPipelineAsset>();
        QualitySettings::SetRenderPipeline(asset);
    }
    Ref<ForwardPipelineAsset> asset;
};

// Another pipeline's asset: not the kind the client can change.
class OtherPipelineAsset : public RenderPipelineAsset {
public:
    OtherPipelineAsset() : RenderPipelineAsset("other") {}
    // The kind is what sets this asset apart. It does hold m_RenderScale and its ReadFields
    // accepts anything, so a refusal by Modify cannot come from a missing key or a failed read.
    const char* GetPipelineKind() const override { return "Other"; }
    json WriteFields() const override { return {{"m_RenderScale", 1}}; }
    bool ReadFields(const json&, std::string*) override { return true; }
};

TEST_F(PipelineSettingsTest, ModifyReplacesOnlyKeysTheAssetHoldsAndReassignsIt) {
    const json before = CUniversalRP::GetSetting();
    ASSERT_TRUE(before.is_object());
    // SetUp has already assigned a pipeline, so the count is compared with its value here and not
    // with zero.
    const int assigned = QualitySettings::GetRenderPipelineAssignCount();
    // Two known keys and one unknown key in one call: the unknown one is dropped without failing
    // the call, and the asset is assigned once, not once per key.
    ASSERT_TRUE(CUniversalRP::Modify({{"m_RenderScale", 0.5}, {"m_NoSuchSetting", 3}, {"m_SupportsHDR", false}}));
    EXPECT_EQ(QualitySettings::GetRenderPipelineAssignCount(), assigned + 1);
    EXPECT_FLOAT_EQ(asset->m_RenderScale, 0.5f);
    EXPECT_FALSE(asset->m_SupportsHDR);
    json after = CUniversalRP::GetSetting();
    EXPECT_FALSE(after.contains("m_NoSuchSetting"));
    // The two changed values are put back in the copy, so that one comparison of the whole object
    // proves every other setting untouched.
    after["m_RenderScale"] = before["m_RenderScale"];
    after["m_SupportsHDR"] = before["m_SupportsHDR"];
    EXPECT_EQ(after, before);

    // No change at all rewrites the asset unchanged.
    ASSERT_TRUE(CUniversalRP::Modify({}));
    EXPECT_FLOAT_EQ(asset->m_RenderScale, 0.5f);

    QualitySettings::SetRenderPipeline(MakeRef<OtherPipelineAsset>());
    // A foreign asset and no asset at all look the same to a reader: both give null.
    EXPECT_TRUE(CUniversalRP::GetSetting().is_null());
    EXPECT_FALSE(CUniversalRP::Modify({{"m_RenderScale", 2}}));
    QualitySettings::SetRenderPipeline(nullptr);
    EXPECT_TRUE(CUniversalRP::GetSetting().is_null());
}

TEST_F(PipelineSettingsTest, ScriptTablesNameSettingsByTextAndATwiceGivenKeyIsReportedNotThrown) {
    support::LuaFixture lua;
    RegisterCUniversalRP(lua.L());
    // The three values cover an integer, a fraction and a text, each of which must reach a field
    // of its own type.
    ASSERT_EQ(lua.Run("ok = CUniversalRP.Modify({m_MSAA = 4, m_ShadowDistance = 12.5, m_ColorGradingMode = 'HDR'})"),
              "");
    EXPECT_EQ(asset->m_MSAA, 4);
    EXPECT_FLOAT_EQ(asset->m_ShadowDistance, 12.5f);
    EXPECT_EQ(asset->m_ColorGradingMode, "HDR");
    EXPECT_EQ(lua.Eval<int>("CUniversalRP.GetSetting().m_MSAA"), 4);
    // The setting is stored as a float, so Lua sees 0.2f widened to a double, which is not equal
    // to the double 0.2. The exact comparison needs the same widening.
    EXPECT_EQ(lua.Eval<double>("CUniversalRP.GetSetting().m_Cascade4Split.y").value_or(0), double(0.2f));

    // 1 and "1" are one key: the call goes on and says so.
    ASSERT_EQ(lua.Run("ok = CUniversalRP.Modify({[1] = 'a', ['1'] = 'b', m_MSAA = 2})"), "");
    // The asset holds no setting named 1, so the clash costs nothing else: m_MSAA from the same
    // table is still applied.
    EXPECT_EQ(lua.Eval<bool>("ok"), true);
    EXPECT_EQ(asset->m_MSAA, 2);
    EXPECT_TRUE(log.Contains(LogType::Warning, "given twice"));

    // A value with no stored form (a table) leaves its setting as it was.
    ASSERT_EQ(lua.Run("CUniversalRP.Modify({m_MSAA = {}})"), "");
    EXPECT_EQ(asset->m_MSAA, 2);
}

class BloomTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        Screen::SetResolution(1280, 720, true);
        // No bloom component is added here. IMGE_Bloom::GetInstance supplies it on this object, as
        // the first bloom test checks.
        cameraObject = GameObject::Create("Main Camera");
        cameraObject->AddComponent<Camera>();
        // Logging has to be on before a frame is rendered, or LastFrame would find nothing.
        Graphics::SetBlitLogging(true);
    }
    void TearDown() override {
        cameraObject.reset();
        SystemHarness::TearDown();
    }
    // The blits of the last rendered frame.
    std::vector<BlitRecord> LastFrame() const {
        std::vector<BlitRecord> out;
        // The log gathers records over many frames. The frame count still names the frame just
        // rendered after Step returns, so it serves as the filter.
        const int frame = Time::GetFrameCount();
        for (const BlitRecord& r : Graphics::GetBlitLog())
            if (r.frame == frame) out.push_back(r);
        return out;
    }
    Ref<GameObject> cameraObject;
};

TEST_F(BloomTest, PassOrderBuffersAndParametersPerFrame) {
    IMGE_Bloom* bloom = IMGE_Bloom::GetInstance();
    ASSERT_TRUE(bloom);
    EXPECT_EQ(bloom->GetGameObject(), cameraObject.get());
    // Set before the first step, so the first rendered frame already carries these values.
    bloom->intensity = 0.4f;
    bloom->colorMix = Color(1, 0.5f, 0.25f, 1);
    Step();
    EXPECT_EQ(bloom->bloomShader->GetName(), "Hidden/MobileBloom");
    EXPECT_EQ(bloom->rtFormat, RenderTextureFormat::RGB565);
    const std::vector<BlitRecord> f = LastFrame();
    ASSERT_EQ(f.size(), 4u);
    // The buffers are named by the role they take in the first blits, and the later checks follow
    // the same objects through the chain.
    const Ref<RenderTexture> screenIn = f[0].source;
    const Ref<RenderTexture> a = f[0].destination, b = f[1].destination;
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(screenIn->GetWidth(), 1280);
    for (const auto& t : {a, b}) {
        // A quarter of the screen each way: 1280 / 4 = 320 and 720 / 4 = 180.
        EXPECT_EQ(t->GetWidth(), 320);
        EXPECT_EQ(t->GetHeight(), 180);
        EXPECT_EQ(t->GetDepth(), 0);
        EXPECT_EQ(t->GetFormat(), RenderTextureFormat::RGB565);
    }
    // S->A pass 1, A->B 2, B->A 3, S->screen 4 with _Bloom = A.
    EXPECT_EQ(f[0].pass, 1);
    EXPECT_EQ(f[1].source.get(), a.get());
    EXPECT_EQ(f[1].pass, 2);
    EXPECT_EQ(f[2].source.get(), b.get());
    // The third blit writes over the first one's result, so two buffers are enough for the whole
    // chain.
    EXPECT_EQ(f[2].destination.get(), a.get());
    EXPECT_EQ(f[2].pass, 3);
    EXPECT_EQ(f[3].source.get(), screenIn.get());
    // An empty destination stands for the screen.
    EXPECT_FALSE(f[3].destination);
    EXPECT_EQ(f[3].pass, 4);
    EXPECT_EQ(f[3].renderTextures.at("_Bloom").get(), a.get());
    const Vector4 p = f[0].vectors.at("_Parameter");
    EXPECT_FLOAT_EQ(p.x, 0.15f * 0.25f);
    // The fourth component falls as intensity rises: 1 - 0.4 = 0.6 here.
    EXPECT_FLOAT_EQ(p.w, 1 - 0.4f);
    EXPECT_EQ(f[0].colors.at("_ColorMix"), bloom->colorMix);
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 0);  // A, B and the engine's own all went back
}

TEST_F(BloomTest, DamageFlashTakesPassFiveUntilTheTintFallsBelowHalf) {
    // This width does not divide by four: 1366 / 4 = 341.5 is cut to 341, while 768 / 4 is exactly
    // 192.
    Screen::SetResolution(1366, 768, true);
    IMGE_Bloom* bloom = IMGE_Bloom::GetInstance();
    Step();  // started
    bloom->agonyTint = 1;
    const float dt = 0.02f;
    float t = 0;
    int lastFive = -1;
    for (int i = 0; i < 20; ++i) {
        Step(1, dt);
        // Time is added before the expectation is worked out, because a frame lowers the tint by
        // its own delta first: frame 0 already has 1 - 2.75 * 0.02 = 0.945.
        t += dt;
        const std::vector<BlitRecord> f = LastFrame();
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f[0].destination->GetWidth(), 341);
        EXPECT_EQ(f[0].destination->GetHeight(), 192);
        // The tint reaches zero after about 0.364 s, so the last two of the 20 frames test the
        // clamp.
        const float tint = std::clamp(1 - 2.75f * t, 0.0f, 1.0f);
        // 0.3 is the intensity left at its default. The flash may push the value below zero: frame
        // 0 gives 0.7 - 0.945 = -0.245.
        EXPECT_NEAR(f[0].vectors.at("_Parameter").w, 1 - 0.3f - tint, 1e-5f) << i;
        if (f[0].pass == 5) lastFive = i;
        EXPECT_EQ(f[0].pass, tint < 0.5f ? 1 : 5) << i;
    }
    // 1 - 2.75 t < 0.5 from t > 0.1818: frames at 0.02 .. 0.18 take pass 5.
    EXPECT_EQ(lastFive, 8);
}

TEST_F(BloomTest, ReEnabledBloomMakesItsMaterialAgainAndUnsupportedDevicesSwitchItOff) {
    IMGE_Bloom* bloom = IMGE_Bloom::GetInstance();
    Step();
    ASSERT_TRUE(bloom->apply);
    // A second handle is held on purpose: it turns false when the material is destroyed, even
    // though the handle itself was not reset.
    Ref<Material> first = bloom->apply;
    bloom->SetFXActive(false);
    EXPECT_FALSE(bloom->IsActice());
    EXPECT_FALSE(first);  // destroyed at once
    Step();
    // Older records are dropped, so the blits checked below come from after the pass was switched
    // on again.
    Graphics::ClearBlitLog();
    bloom->SetFXActive(true);
    Step();
    ASSERT_TRUE(bloom->apply);
    const std::vector<BlitRecord> f = LastFrame();
    ASSERT_EQ(f.size(), 4u);
    // The blit must use the newly made material, not the destroyed one.
    EXPECT_EQ(f[0].material.get(), bloom->apply.get());
    first.reset();

    // Without RGB565 the buffers take the default format; without image
    // effects the pass switches itself off when it starts.
    SystemInfo::SetRenderTextureFormatSupported(RenderTextureFormat::RGB565, false);
    Ref<GameObject> other = GameObject::Create("other camera");
    other->AddComponent<Camera>();
    // Format support is read when a component starts, so a new component on a second camera is
    // needed to see the change.
    Ref<IMGE_Bloom> b2 = other->AddComponent<IMGE_Bloom>();
    Step();
    EXPECT_EQ(b2->rtFormat, RenderTextureFormat::Default);
    EXPECT_TRUE(b2->GetEnabled());
    SystemInfo::SetSupportsImageEffects(false);
    // Added after image effects are withdrawn, so this one finds no support at its start and makes
    // no material.
    Ref<IMGE_Bloom> b4 = other->AddComponent<IMGE_Bloom>();
    Step();
    EXPECT_FALSE(b4->GetEnabled());
    EXPECT_FALSE(b4->apply);
}

}  // namespace
