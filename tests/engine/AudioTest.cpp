// Sound sources and clips: shipped clips read with the length Python's wave
// module wrote, a source that plays for its clip's length of unscaled time
// (for ever while looping), volume kept in [0, 1], stops when switched off,
// copies that keep their clip; the motion-blur pass counted per rendered frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/MotionBlur.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

class AudioTest : public support::EngineHarness {
protected:
    // A mono 16-bit WAV of `frames` samples at `rate` Hz, written by Python.
    void ShipWav(const std::string& path, int rate, int frames) {
        const std::string file = resources.File(path + ".wav");
        resources.Write(path + ".wav", "");
        const std::string cmd =
            "python3 -c \"import wave,sys; w=wave.open(sys.argv[1],'wb'); w.setnchannels(1); "
            "w.setsampwidth(2); w.setframerate(" +
            std::to_string(rate) + "); w.writeframes(bytes(2*" + std::to_string(frames) + ")); w.close()\" '" + file +
            "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    Ref<AudioSource> SourceWith(const std::string& clip) {
        Ref<GameObject> go = GameObject::Create("snd");
        Ref<AudioSource> s = go->AddComponent<AudioSource>();
        s->SetClip(Resources::LoadAudioClip(clip));
        return s;
    }
};

TEST_F(AudioTest, ShippedClipHasTheLengthItsHeaderGives) {
    ShipWav("wav/beep", 8000, 4000);
    Ref<AudioClip> clip = Resources::Load<AudioClip>("wav/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetName(), "beep");
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.5f);
    EXPECT_EQ(clip->GetFrequency(), 8000);
    // Missing, not a sound, and outside the folder.
    EXPECT_FALSE(Resources::LoadAudioClip("wav/none"));
    resources.Write("wav/junk.wav", "RIFF....not a wave");
    EXPECT_FALSE(Resources::LoadAudioClip("wav/junk"));
    EXPECT_TRUE(log.Contains(LogType::Error, "is not a sound file")) << log.Dump();
    EXPECT_FALSE(Resources::LoadAudioClip("../wav/beep"));
}

TEST_F(AudioTest, OnceSourcePlaysForTheClipsLengthOfUnscaledTime) {
    ShipWav("wav/beep", 8000, 4000);  // 0.5 s
    Ref<AudioSource> s = SourceWith("wav/beep");
    Time::SetTimeScale(0.25f);  // the mixer does not follow the game clock
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->GetPlayCount(), 1);
    Step(4, 0.1f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.4f, 1e-4);
    Step(1, 0.1f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetTime(), 0.0f);
    // Play starts again from the beginning.
    s->Play();
    Step(2, 0.1f);
    EXPECT_NEAR(s->GetTime(), 0.2f, 1e-4);
    EXPECT_EQ(s->GetPlayCount(), 2);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetStopCount(), 1);
}

TEST_F(AudioTest, LoopingSourceWrapsAndPlaysOn) {
    ShipWav("wav/beep", 8000, 4000);
    Ref<AudioSource> s = SourceWith("wav/beep");
    s->SetLoop(true);
    s->Play();
    Step(7, 0.1f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.2f, 1e-4);
}

TEST_F(AudioTest, VolumeStaysInRangeAndNoClipOrInactiveMeansNoPlay) {
    ShipWav("wav/beep", 8000, 4000);
    Ref<AudioSource> s = SourceWith("wav/beep");
    for (auto [in, want] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}, {std::nanf(""), 0.0f}}) {
        s->SetVolume(in);
        EXPECT_EQ(s->GetVolume(), want) << in;
    }
    Ref<AudioSource> empty = GameObject::Create("e")->AddComponent<AudioSource>();
    empty->Play();
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_EQ(empty->GetPlayCount(), 0);
    // Deactivating the object stops the source; an inactive source does not start.
    s->Play();
    s->GetGameObject()->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetStopCount(), 1);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    // Play on awake starts it when the object comes back.
    s->SetPlayOnAwake(true);
    s->GetGameObject()->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, ShippedSoundObjectNamesItsClipAndCopiesKeepIt) {
    ShipWav("wav/wav_1_bg", 8000, 16000);
    resources.Write("wav/wav_1_bg.json", R"({"name": "wav_1_bg", "components": [
        {"type": "AudioSource", "fields": {"clip": "wav/wav_1_bg", "loop": true, "volume": 0.8}}]})");
    Ref<GameObject> tpl = Resources::Load<GameObject>("wav/wav_1_bg");
    ASSERT_TRUE(tpl) << log.Dump();
    Ref<GameObject> copy = GameObject::Instantiate(tpl);
    Ref<AudioSource> s = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->GetClip());
    EXPECT_EQ(s->GetClip()->GetName(), "wav_1_bg");
    EXPECT_FLOAT_EQ(s->GetClip()->GetLength(), 2.0f);
    EXPECT_TRUE(s->GetLoop());
    EXPECT_FLOAT_EQ(s->GetVolume(), 0.8f);
    // A clip the resources do not hold refuses the field.
    resources.Write("wav/bad.json", R"({"name": "bad", "components": [
        {"type": "AudioSource", "fields": {"clip": "wav/missing"}}]})");
    Ref<GameObject> bad = Resources::Load<GameObject>("wav/bad");
    if (bad) {
        EXPECT_FALSE(bad->GetComponent<AudioSource>()->GetClip());
    }
    EXPECT_TRUE(log.Contains(LogType::Warning, "Field 'clip' of AudioSource not set")) << log.Dump();
}

TEST_F(AudioTest, MotionBlurCountsAPassForEachFrameItsCameraRendersWhileEnabled) {
    Ref<GameObject> go = GameObject::Create("Main Camera");
    go->AddComponent<Camera>();
    Ref<MotionBlur> blur = go->AddComponent<MotionBlur>();
    Step(3);
    EXPECT_EQ(blur->GetPassCount(), 3);
    blur->SetEnabled(false);
    Step(2);
    EXPECT_EQ(blur->GetPassCount(), 3);
    // Without a camera on its object there is nothing to blur.
    Ref<MotionBlur> lone = GameObject::Create("x")->AddComponent<MotionBlur>();
    Step(2);
    EXPECT_EQ(lone->GetPassCount(), 0);
}

}  // namespace
