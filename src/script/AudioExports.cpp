// The engine's sound classes as the scripts see them.

#include "engine/AudioSource.h"
#include "script/Class.h"

namespace script {

// Binds both classes to the given Lua state through chained registration. The quoted names are
// what scripts use, so changing one breaks scripts, while a renamed C++ method only needs its
// pointer updated here.
void RegisterAudio(lua_State* L) {
    using namespace engine;
    // The clip's length, like isPlaying and time below, is given a getter alone, so no setter is
    // bound.
    Class<AudioClip>(L, "AudioClip").Base<Object>().Property("length", &AudioClip::GetLength);
    Class<AudioSource>(L, "AudioSource")
        .Base<SwitchableComponent>()
        .Property("clip", &AudioSource::GetClip, &AudioSource::SetClip)
        .Property("loop", &AudioSource::GetLoop, &AudioSource::SetLoop)
        .Property("volume", &AudioSource::GetVolume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::GetPitch, &AudioSource::SetPitch)
        .Property("mute", &AudioSource::GetMute, &AudioSource::SetMute)
        .Property("playOnAwake", &AudioSource::GetPlayOnAwake, &AudioSource::SetPlayOnAwake)
        .Property("isPlaying", &AudioSource::IsPlaying)
        .Property("time", &AudioSource::GetTime)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace script
