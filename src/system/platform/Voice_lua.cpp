/*
 * Makes the voice manager and two voice widgets known to Lua, each through one chain of bindings
 * on the given state. Scripts see the quoted names, so changing a quoted name breaks scripts that
 * use it, while renaming the C++ member behind it does not.
 */
#include "system/platform/Voice_lua.h"

#include "script/Class.h"
#include "system/platform/CPressRecVoice.h"
#include "system/platform/CVoiceManager.h"
#include "system/platform/CVoiceSignAnim.h"

// Names no base class, unlike the two widgets below, so just the members listed here are bound.
void RegisterCVoiceManager(lua_State* L) {
    using V = CVoiceManager;
    script::Class<V>(L, "CVoiceManager")
        .Constructor<>()
        .StaticMethod("getInstance", &V::getInstance)
        .Method("Init", &V::Init)
        .Method("Login", &V::Login)
        .Method("Logout", &V::Logout)
        .Method("RecordStart", &V::RecordStart)
        .Method("RecordStop", &V::RecordStop)
        .Method("RecordStartPlay", &V::RecordStartPlay)
        .Method("RecordStopPlay", &V::RecordStopPlay)
        .Method("SpeechSet", &V::SpeechSet)
        .Method("SpeechStart", &V::SpeechStart);
}

// Scripts may set the event IDs and the two time settings; the running state of a press can be
// read but is changed from C++ alone.
void RegisterCPressRecVoice(lua_State* L) {
    using P = CPressRecVoice;
    script::Class<P>(L, "CPressRecVoice")
        .Base<engine::SwitchableComponent>()
        .Field("pressEventID", &P::pressEventID)
        .Field("clickEventID", &P::clickEventID)
        .Field("gestureEventID", &P::gestureEventID)
        .Field("pressTime", &P::pressTime)
        .Field("maxTime", &P::maxTime)
        .ReadOnlyField("m_bPress", &P::m_bPress)
        .ReadOnlyField("currentTime", &P::currentTime)
        .ReadOnlyField("isSend", &P::isSend)
        .ReadOnlyField("curGestureType", &P::curGestureType)
        .ReadOnlyField("curLimitTime", &P::curLimitTime)
        .ReadOnlyField("firstTouchPos", &P::firstTouchPos)
        .ReadOnlyField("curTouchPos", &P::curTouchPos);
}

// The limits are bound as constants of the class, and the current level and interval can be read
// but not set from a script.
void RegisterCVoiceSignAnim(lua_State* L) {
    using A = CVoiceSignAnim;
    script::Class<A>(L, "CVoiceSignAnim")
        .Base<engine::SwitchableComponent>()
        .Constant("LEVEL_MAX", A::LEVEL_MAX)
        .Constant("LEVEL_MIN", A::LEVEL_MIN)
        .Constant("INTERVAL_MAX", A::INTERVAL_MAX)
        .Constant("INTERVAL_MIN", A::INTERVAL_MIN)
        .ReadOnlyField("mLevel", &A::mLevel)
        .ReadOnlyField("mInterval", &A::mInterval);
}
