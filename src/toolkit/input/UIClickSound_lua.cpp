/*
 * Exposes UIClickSound's fields to Lua, plus the shared soundVolume as a static property that
 * reads and writes the C++ variable directly, so a script's change affects every later play.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/input/UIClickSound.h"

using namespace toolkit;

void RegisterUIClickSound(lua_State* L) {
    script::Class<UIClickSound>(L, "UIClickSound")
        .Base<engine::SwitchableComponent>()
        .Field("audioClip", &UIClickSound::audioClip)
        .Field("trigger", &UIClickSound::trigger)
        .Field("volume", &UIClickSound::volume)
        .Field("pitch", &UIClickSound::pitch)
        .StaticProperty(
            "soundVolume", [] { return UIClickSound::soundVolume; }, [](float v) { UIClickSound::soundVolume = v; });
}
