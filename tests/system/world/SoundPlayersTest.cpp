// The sound players: one player per name (two quick requests leave one),
// background music by its prefix and the two volume factors (kept in [0, 1]),
// the sound switch, the weak fade, stop, volume overrides, clearing the sound
// objects, shipped sounds by resource, the load errors, and clicks that play
// through the manager (the button voice and the toolkit's click sound).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Resources.h"
#include "script/LuaServer.h"
#include "support/LuaFixture.h"
#include "system/assets/AssetsFixture.h"
#include "system/world/CButtonVoice.h"
#include "system/world/CSoundPlayer.h"
#include "system/world/CSoundsManager.h"
#include "system/world/WorldComponents.h"
#include "toolkit/input/UIClickSound.h"
#include "toolkit/input/UIMessage.h"

// Exercises the sound manager from a request by name to the volume on the audio source. A request
// either loads a bundle over several frames or reads a resource at once; the resulting player is
// registered in m_dicAudio under its name and placed below the light object. Later requests for
// that name reuse the registered player. Volume factors and fades take effect when the players
// run, so tests step a frame before reading them. The registry and the objects are separate state:
// one can be cleared while the other remains, and several tests check both.
void RegisterCSoundsManager(lua_State* L);
void RegisterCSoundPlayer(lua_State* L);

using engine::AudioSource;
using engine::GameObject;
using engine::Ref;
using nlohmann::json;

namespace {

// Holds the light object that sound players are parented to, and helpers that build sound objects,
// store them as bundles and wait for them to load.
class SoundPlayersTest : public assetstest::AssetsFixture {
protected:
    // Component types are registered first because the sound templates name them as strings. The
    // click player is set to null and the light assigned before getInstance, so the new manager
    // starts with its parent object in place and a click that reaches it cannot come from an
    // earlier hook.
    void SetUp() override {
        AssetsFixture::SetUp();
        RegisterWorldComponents();
        toolkit::UIClickSound::SetPlayer(nullptr);
        toolkit::UIClickSound::ClearHistory();
        CSoundsManager::g_instance.reset();
        light = GameObject::Create("Directional light");
        CSoundsManager::mLight = light;
        mgr = CSoundsManager::getInstance();
        ASSERT_TRUE(mgr);
    }
    // mLight and the click player are static and would outlive the test, so they are cleared by
    // hand, and before the base fixture goes down.
    void TearDown() override {
        CSoundsManager::g_instance.reset();
        CSoundsManager::mLight.reset();
        toolkit::UIClickSound::SetPlayer(nullptr);
        toolkit::UIClickSound::ClearHistory();
        light.reset();
        AssetsFixture::TearDown();
    }

    // A mono WAV of `seconds` at 8000 Hz, written by Python's wave module.
    std::string Wav(double seconds) {
        // Successive calls overwrite the same scratch file, so the bytes are read back before
        // returning.
        const std::string file = writable.File("tmp.wav");
        // Samples are 16 bits wide, hence the factor 2. For 0.2 seconds this writes 8000 * 0.2 =
        // 1600 frames, or 3200 zero bytes, which is silence of a known length.
        const std::string cmd =
            "python3 -c \"import wave,sys; w=wave.open(sys.argv[1],'wb'); w.setnchannels(1); "
            "w.setsampwidth(2); w.setframerate(8000); w.writeframes(bytes(2*int(8000*" +
            std::to_string(seconds) + "))); w.close()\" '" + file + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return writable.Read("tmp.wav");
    }
    // `clip` has two forms: a {"ref": id} object pointing at an asset in the same bundle, or a
    // resource path as a plain string. `volume` is the base that the manager's factors are
    // multiplied with.
    static json SoundObject(const std::string& name, json clip, CSoundPlayer::PlayerMode mode, float volume) {
        return {{"name", name},
                {"components",
                 {{{"type", "AudioSource"}, {"fields", {{"clip", clip}, {"volume", volume}}}},
                  {{"type", "CSoundPlayer"}, {"fields", {{"playerMode", int(mode)}}}}}}};
    }
    // A sound asset bundle "<name>.ab" in the loader's folder.
    void ShipSoundBundle(const std::string& name, double seconds, CSoundPlayer::PlayerMode mode, float volume = 1) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        // The clip goes in first because the template needs its id for the reference.
        const int clip = w.AddBytesAsset(engine::AssetKind::AudioClip, name, Wav(seconds), ".wav");
        const int id = w.AddTemplate(name, SoundObject(name, {{"ref", clip}}, mode, volume));
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        PutLocal(name, bytes);
    }
    // Plays and waits for the load.
    Ref<CSoundPlayer> Play(const std::string& name) {
        // playSound returns before a bundle is loaded, so frames are run until the name is
        // registered. If that does not happen, the failure is recorded and an empty Ref comes
        // back, which callers must not dereference.
        mgr->playSound(name);
        EXPECT_TRUE(FramesUntil([&] { return bool(mgr->getSound(name)); })) << name << "\n" << log.Dump();
        return mgr->getSound(name);
    }
    static float Volume(const Ref<CSoundPlayer>& p) { return p->audioSource->GetVolume(); }

    Ref<GameObject> light;
    CSoundsManager* mgr = nullptr;
};

TEST_F(SoundPlayersTest, OnePlayerPerNameUnderTheLight) {
    ShipSoundBundle("skill_fire", 5, CSoundPlayer::PlayerMode::ONCE);
    // Two requests before the first load answers leave one player.
    mgr->playSound("skill_fire");
    mgr->playSound("skill_fire");
    ASSERT_TRUE(FramesUntil([&] { return bool(mgr->getSound("skill_fire")); }));
    // The wait above ends with the first player registered; these frames let the second request
    // answer too, which would expose a duplicate.
    Step(3);
    Ref<CSoundPlayer> p = mgr->getSound("skill_fire");
    ASSERT_TRUE(p);
    EXPECT_EQ(mgr->m_dicAudio.size(), 1u);
    EXPECT_EQ(light->GetComponentsInChildren<CSoundPlayer>(true).size(), 1u);
    EXPECT_EQ(p->GetTransform()->GetParent(), light->GetTransform());
    EXPECT_TRUE(p->audioSource->IsPlaying());
    EXPECT_TRUE(p->m_isPlay);
    EXPECT_FALSE(p->m_isBgMusic);
    // Playing a registered name again restarts its player without loading.
    Step(3);
    mgr->playSound("skill_fire");
    // One play came from the load and one from this request, so the duplicate request at the start
    // did not add a play of its own.
    EXPECT_EQ(p->audioSource->GetPlayCount(), 2);
    EXPECT_NEAR(p->audioSource->GetTime(), 0.0f, 1e-6);
    // No name, "" and "nil" do nothing.
    for (const auto& none :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("nil")}) {
        mgr->playSound(none);
        mgr->stopSound(none);
    }
    Step(5);
    EXPECT_EQ(mgr->m_dicAudio.size(), 1u);
    EXPECT_TRUE(p->audioSource->IsPlaying());
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "CSoundsManager")) << log.Dump();
}

TEST_F(SoundPlayersTest, BackgroundMusicByPrefixAndTheVolumeFactors) {
    ShipSoundBundle("wav_1_town", 30, CSoundPlayer::PlayerMode::LOOP, 0.8f);
    ShipSoundBundle("wav_1_field", 30, CSoundPlayer::PlayerMode::LOOP, 0.8f);
    ShipSoundBundle("skill_hit", 30, CSoundPlayer::PlayerMode::ONCE, 0.8f);
    Ref<CSoundPlayer> town = Play("wav_1_town");
    Ref<CSoundPlayer> hit = Play("skill_hit");
    ASSERT_TRUE(town && hit);
    EXPECT_EQ(mgr->m_curBGMusic.get(), town.get());
    EXPECT_TRUE(town->m_isBgMusic);
    EXPECT_TRUE(town->audioSource->GetLoop());
    EXPECT_FALSE(hit->audioSource->GetLoop());
    mgr->bgVolume = 0.5f;
    Step();
    // 0.8 * 0.5 = 0.4 for the track whose name starts with wav_1_. The other player keeps 0.8,
    // because bgVolume does not apply to it.
    EXPECT_FLOAT_EQ(Volume(town), 0.4f);
    EXPECT_FLOAT_EQ(Volume(hit), 0.8f);
    mgr->normalVolume = 0.25f;
    Step();
    // The same split seen from the other side: 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(Volume(hit), 0.2f);
    // Whatever the factors, volumes stay in [0, 1].
    for (auto [factor, want] : {std::pair{3.0f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
        // With the base of 0.8, a factor of 3 gives 2.4 and is cut to 1, while -2 gives -1.6 and
        // is raised to 0. NaN fails every ordered comparison, so a plain clamp could let it
        // through; the expected result is 0.
        mgr->bgVolume = factor;
        Step();
        EXPECT_EQ(Volume(town), want) << factor;
    }
    // A second track becomes the current one and leaves the first playing.
    Ref<CSoundPlayer> field = Play("wav_1_field");
    EXPECT_EQ(mgr->m_curBGMusic.get(), field.get());
    EXPECT_TRUE(town->audioSource->IsPlaying());
    mgr->stopSound("wav_1_field");
    EXPECT_FALSE(field->audioSource->IsPlaying());
    // RePlay starts the current background track again, which is still `field` after its stop.
    // bgVolume is still NaN from the loop above, so this checks the playing state and not
    // loudness.
    mgr->RePlay();
    EXPECT_TRUE(field->audioSource->IsPlaying());
    mgr->StopAll();
    for (const auto& [name, p] : mgr->m_dicAudio) EXPECT_FALSE(p->audioSource->IsPlaying()) << name;
}

TEST_F(SoundPlayersTest, SoundOffKeepsPlayersSilent) {
    ShipSoundBundle("ui_open", 30, CSoundPlayer::PlayerMode::LOOP);
    ShipSoundBundle("ui_close", 30, CSoundPlayer::PlayerMode::LOOP);
    Ref<CSoundPlayer> open = Play("ui_open");
    // A looping player would still be running from Play. It is stopped first so that the silence
    // below shows the refused request.
    mgr->stopSound("ui_open");
    mgr->soundOff = true;
    mgr->playSound("ui_open");
    EXPECT_FALSE(open->audioSource->IsPlaying());
    // A newly loaded sound is registered but not started.
    Ref<CSoundPlayer> close = Play("ui_close");
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->audioSource->IsPlaying());
    // A count of 0 tells "not started" apart from "started and stopped again".
    EXPECT_EQ(close->audioSource->GetPlayCount(), 0);
    mgr->soundOff = false;
    mgr->playSound("ui_close");
    EXPECT_TRUE(close->audioSource->IsPlaying());
}

TEST_F(SoundPlayersTest, WeakModeFadesOnThirtyFourFramesAndRemovesOnTheThirtyFifth) {
    ShipSoundBundle("wav_1_boss", 60, CSoundPlayer::PlayerMode::LOOP);
    Ref<CSoundPlayer> p = Play("wav_1_boss");
    // One frame in normal mode settles the volume at 1, the starting point that the fade is
    // measured from.
    Step();
    ASSERT_FLOAT_EQ(Volume(p), 1.0f);
    mgr->SetSoundWeak(true);
    float last = 1;
    for (int frame = 1; frame <= 34; ++frame) {
        Step();
        // A Ref tests false once its object is destroyed, so this catches a removal that comes too
        // early, before Volume reads through it.
        ASSERT_TRUE(p) << frame;
        EXPECT_LT(Volume(p), last) << frame;
        EXPECT_GE(Volume(p), 0.0f) << frame;  // a fade never goes below 0
        last = Volume(p);
    }
    // Silence is reached on frame 34 while the player still exists. The next frame removes both
    // the object and its registry entry, so the name is free to be loaded again.
    EXPECT_EQ(Volume(p), 0.0f);
    Step();
    EXPECT_FALSE(p);
    EXPECT_FALSE(mgr->getSound("wav_1_boss"));
    EXPECT_EQ(mgr->m_dicAudio.count("wav_1_boss"), 0u);
    // The next request loads it again.
    mgr->SetSoundWeak(false);
    Ref<CSoundPlayer> again = Play("wav_1_boss");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->audioSource->IsPlaying());
}

TEST_F(SoundPlayersTest, StopLeavesTheObjectActiveAndAOncePlayerThenDeactivates) {
    ShipSoundBundle("skill_cast", 30, CSoundPlayer::PlayerMode::ONCE);
    ShipSoundBundle("skill_short", 0.2, CSoundPlayer::PlayerMode::ONCE);
    Ref<CSoundPlayer> p = Play("skill_cast");
    mgr->stopSound("skill_cast");
    // Stopping clears the flag at once, but the object is switched off by the player's own next
    // run. That is why it is still active here and inactive after one frame.
    EXPECT_FALSE(p->m_isPlay);
    EXPECT_TRUE(p->GetGameObject()->GetActiveSelf());
    Step();
    EXPECT_FALSE(p->GetGameObject()->GetActiveSelf());
    // A short clip deactivates its object once it has played; play wakes it.
    Ref<CSoundPlayer> s = Play("skill_short");
    // The clip lasts 0.2 seconds, so the object should go inactive by itself within the step
    // limit.
    EXPECT_TRUE(StepUntil([&] { return !s->GetGameObject()->GetActiveSelf(); }, 30));
    mgr->playSound("skill_short");
    EXPECT_TRUE(s->GetGameObject()->GetActiveSelf());
    EXPECT_TRUE(s->audioSource->IsPlaying());
}

TEST_F(SoundPlayersTest, VolumeOverrideLastsUntilThePlayerRunsAgain) {
    ShipSoundBundle("loop_a", 30, CSoundPlayer::PlayerMode::LOOP, 0.8f);
    ShipSoundBundle("once_b", 30, CSoundPlayer::PlayerMode::ONCE, 0.8f);
    Ref<CSoundPlayer> a = Play("loop_a");
    mgr->setSoundVolume("loop_a", 0.1f);
    // The override is written straight to the audio source. On its next run the player works out
    // base times factor again, 0.8 * 1, and overwrites it.
    EXPECT_FLOAT_EQ(Volume(a), 0.1f);
    Step();
    EXPECT_FLOAT_EQ(Volume(a), 0.8f);
    // An inactive player keeps the override until it plays and runs again.
    Ref<CSoundPlayer> b = Play("once_b");
    mgr->stopSound("once_b");
    // This frame deactivates the stopped ONCE player. An inactive object does not run, so nothing
    // recalculates its volume and 0.3 survives the three frames below.
    Step();
    ASSERT_FALSE(b->GetGameObject()->GetActiveSelf());
    mgr->setSoundVolume("once_b", 0.3f);
    Step(3);
    EXPECT_FLOAT_EQ(Volume(b), 0.3f);
    mgr->playSound("once_b");
    Step();
    EXPECT_FLOAT_EQ(Volume(b), 0.8f);
    mgr->setSoundVolume("none", 0.5f);  // unregistered: nothing
}

TEST_F(SoundPlayersTest, ClearedObjectsStayRegisteredUntilRemoved) {
    ShipSoundBundle("ui_tab", 30, CSoundPlayer::PlayerMode::LOOP);
    Play("ui_tab");
    Step();
    // Destroys the player objects under the light but leaves their names registered. A registered
    // name counts as loaded, so playSound starts no new load until removeSound drops the entry.
    mgr->ClearWavGameObject();
    EXPECT_TRUE(light->GetComponentsInChildren<CSoundPlayer>(true).empty());
    EXPECT_EQ(mgr->m_dicAudio.count("ui_tab"), 1u);
    // Registered but gone: playing and stopping do nothing, no load starts.
    mgr->playSound("ui_tab");
    mgr->stopSound("ui_tab");
    Step(5);
    EXPECT_TRUE(light->GetComponentsInChildren<CSoundPlayer>(true).empty());
    mgr->removeSound("ui_tab");
    EXPECT_EQ(mgr->m_dicAudio.count("ui_tab"), 0u);
    EXPECT_TRUE(Play("ui_tab"));
    // clear forgets the names and leaves the objects.
    mgr->clear();
    EXPECT_TRUE(mgr->m_dicAudio.empty());
    Step();
    // The player loaded after removeSound is still under the light although the manager no longer
    // knows its name.
    EXPECT_EQ(light->GetComponentsInChildren<CSoundPlayer>(true).size(), 1u);
}

TEST_F(SoundPlayersTest, ShippedSoundsPlayByResourceName) {
    resources.Write("wav/ui_ok.wav", Wav(30));
    // The description refers to its clip by resource path, so the wav and the json must both exist
    // before the request.
    resources.Write("wav/ui_ok.json", SoundObject("ui_ok", "wav/ui_ok", CSoundPlayer::PlayerMode::LOOP, 0.6f).dump());
    mgr->PlaySoundByResource("ui_ok");
    // No frames are stepped first: loading by resource finishes, registers and starts the player
    // inside the call, with its base volume of 0.6 already set.
    Ref<CSoundPlayer> p = mgr->getSound("ui_ok");
    ASSERT_TRUE(p) << log.Dump();
    EXPECT_EQ(p->GetGameObject()->GetName(), "ui_ok");
    EXPECT_TRUE(p->audioSource->IsPlaying());
    EXPECT_FLOAT_EQ(Volume(p), 0.6f);
    Step();
    EXPECT_EQ(p->GetTransform()->GetParent(), light->GetTransform());
    mgr->PlaySoundByResource("ui_ok");
    EXPECT_EQ(p->audioSource->GetPlayCount(), 2);
    EXPECT_EQ(mgr->m_dicAudio.size(), 1u);
    // No "nil" test there: it is a name like any other, and a missing sound
    // is one error line.
    mgr->PlaySoundByResource("nil");
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "wav/nil")) << log.Dump();
    EXPECT_EQ(mgr->m_dicAudio.size(), 1u);
}

TEST_F(SoundPlayersTest, LoadsThatGiveNoSoundObjectAreLogged) {
    // This bundle loads properly but its content is text, which leads to the "not GameObject"
    // message. The missing bundle below gives the separate "null" one.
    PutLocal("snd_text", TextBundle("snd_text", "not a sound"));
    mgr->playSound("snd_text");
    EXPECT_TRUE(FramesUntil([&] {
        return log.Contains(engine::LogType::Error, "CSoundsManager.lAsynCallBack Error : obj is not GameObject");
    })) << log.Dump();
    mgr->playSound("snd_missing");
    EXPECT_TRUE(FramesUntil([&] {
        return log.Contains(engine::LogType::Error, "CSoundsManager.lAsynCallBack Error : obj is null");
    })) << log.Dump();
    // An object without a player is left as loaded and not registered.
    PutLocal("snd_plain", TemplateBundle("snd_plain"));
    mgr->playSound("snd_plain");
    // Finding the object shows that the load has finished, so the empty registry below is a result
    // and not just an early look.
    EXPECT_TRUE(FramesUntil([&] { return bool(GameObject::Find("snd_plain")); }));
    EXPECT_TRUE(mgr->m_dicAudio.empty());
}

TEST_F(SoundPlayersTest, ClicksPlayThroughTheManagersPlayers) {
    ShipSoundBundle("ui_button", 30, CSoundPlayer::PlayerMode::ONCE);
    Ref<GameObject> button = GameObject::Create("btn");
    Ref<CButtonVoice> voice = button->AddComponent<CButtonVoice>();
    button->SendMessage(toolkit::UIMessage::Click);  // no name: nothing
    // Gives a load started by mistake time to register before the registry is checked.
    Step(3);
    EXPECT_TRUE(mgr->m_dicAudio.empty());
    voice->voiceName = "ui_button";
    button->SendMessage(toolkit::UIMessage::Click);
    ASSERT_TRUE(FramesUntil([&] { return bool(mgr->getSound("ui_button")); }));
    EXPECT_TRUE(mgr->getSound("ui_button")->audioSource->IsPlaying());

    // The toolkit's click sound plays its clip through a player named after it.
    resources.Write("wav/click.wav", Wav(0.5));
    Ref<toolkit::UIClickSound> click = button->AddComponent<toolkit::UIClickSound>();
    click->audioClip = engine::Resources::LoadAudioClip("wav/click");
    click->volume = 0.5f;
    mgr->normalVolume = 0.5f;
    button->SendMessage(toolkit::UIMessage::Click);
    // The clip is already in memory, so the player exists as soon as the click is handled, unlike
    // the bundle sound above.
    Ref<CSoundPlayer> p = mgr->getSound("click");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->audioSource->IsPlaying());
    // The click went to the manager's player and was not added to the toolkit's own history.
    EXPECT_TRUE(toolkit::UIClickSound::history().empty());
    Step();
    // The click's volume serves as the base: 0.5 * normalVolume 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Volume(p), 0.25f);
    EXPECT_EQ(p->GetTransform()->GetParent(), light->GetTransform());
    button->SendMessage(toolkit::UIMessage::Click);
    EXPECT_EQ(p->audioSource->GetPlayCount(), 2);
    // Two players, ui_button and click, although the button was clicked repeatedly. Passing true
    // includes inactive objects, so a finished ONCE player would still be counted.
    EXPECT_EQ(light->GetComponentsInChildren<CSoundPlayer>(true).size(), 2u);
    // Sound off silences clicks too.
    mgr->soundOff = true;
    button->SendMessage(toolkit::UIMessage::Click);
    EXPECT_EQ(p->audioSource->GetPlayCount(), 2);
}

TEST_F(SoundPlayersTest, ScriptsDriveTheManager) {
    resources.Write("wav/ui_ok.wav", Wav(30));
    resources.Write("wav/ui_ok.json", SoundObject("ui_ok", "wav/ui_ok", CSoundPlayer::PlayerMode::LOOP, 0.8f).dump());
    support::LuaFixture lua;
    // Engine types are bound before the sound classes, because the scripts reach through a player
    // to its audio source.
    for (const auto& entry : script::LuaServer::EngineBindList()) entry.fn(lua.L());
    RegisterCSoundsManager(lua.L());
    RegisterCSoundPlayer(lua.L());
    // Run returns the script's error text, so an empty string means success. The nil argument
    // checks that a missing name is accepted from scripts too.
    ASSERT_EQ(lua.Run("m = CSoundsManager.getInstance(); m.bgVolume = 0.5; m.normalVolume = 0.5;"
                      "m:playSound(nil); m:PlaySoundByResource('ui_ok')"),
              "");
    // The factors set by the script reach the source when the player runs: 0.8 * 0.5 = 0.4.
    Step();
    EXPECT_EQ(lua.Eval<float>("m:getSound('ui_ok').audioSource.volume"), 0.4f);
    EXPECT_EQ(lua.Eval<bool>("m:getSound('ui_ok').m_isPlay"), true);
    EXPECT_EQ(lua.Eval<bool>("CSoundsManager.g_instance == m"), true);
    // An unknown name reads as nil in a script and does not raise an error.
    EXPECT_EQ(lua.Eval<bool>("m:getSound('none') == nil"), true);
}

}  // namespace
