/*
 * Exposes the sprite animation to Lua scripts. Scripts change the prefix and the frame list
 * through the component's setters, set the frame rate and looping directly, and can read the
 * playing state and the frames but not assign them.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/UISpriteAnimation.h"

using namespace toolkit;

// A nil FrameList reaches SetFrameList as an empty string. The frames property returns its vector
// by value, so a script gets a copy.
void RegisterUISpriteAnimation(lua_State* L) {
    script::Class<UISpriteAnimation>(L, "UISpriteAnimation")
        .Base<engine::Behaviour>()
        .Property(
            "namePrefix", [](const UISpriteAnimation& a) { return a.namePrefix; },
            [](UISpriteAnimation& a, std::string p) { a.SetNamePrefix(std::move(p)); })
        .Property("FrameList", &UISpriteAnimation::frameList,
                  [](UISpriteAnimation& a, std::optional<std::string> l) { a.SetFrameList(l.value_or("")); })
        .Field("framesPerSecond", &UISpriteAnimation::framesPerSecond)
        .Field("loop", &UISpriteAnimation::loop)
        .Property("isPlaying", &UISpriteAnimation::isPlaying)
        .Property("frames", [](const UISpriteAnimation& a) { return a.frames(); })
        .Method("Play", &UISpriteAnimation::Play)
        .Method("Pause", &UISpriteAnimation::Pause)
        .Method("ResetToBeginning", &UISpriteAnimation::ResetToBeginning)
        .Method("RebulidSpriteListByFrameList", &UISpriteAnimation::RebulidSpriteListByFrameList);
}
