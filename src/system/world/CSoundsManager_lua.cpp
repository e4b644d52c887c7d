#include "script/Class.h"
#include "system/world/CSoundsManager.h"

void RegisterCSoundsManager(lua_State* L) {
    using S = CSoundsManager;
    script::Class<S>(L, "CSoundsManager")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<S>(S::getInstance()); })
        .StaticProperty(
            "g_instance", [] { return S::g_instance; }, [](engine::Ref<S> s) { S::g_instance = std::move(s); })
        .StaticProperty(
            "mLight", [] { return S::mLight; }, [](engine::Ref<engine::GameObject> g) { S::mLight = std::move(g); })
        .Field("soundOff", &S::soundOff)
        .Field("isWeak", &S::isWeak)
        .Field("bgVolume", &S::bgVolume)
        .Field("normalVolume", &S::normalVolume)
        .Property("m_curBGMusic", [](const S& s) { return s.m_curBGMusic; })
        .Method("playSound", &S::playSound)
        .Method("stopSound", &S::stopSound)
        .Method("setSoundVolume", &S::setSoundVolume)
        .Method("getSound", &S::getSound)
        .Method("removeSound", &S::removeSound)
        .Method("clear", &S::clear)
        .Method("StopAll", &S::StopAll)
        .Method("RePlay", &S::RePlay)
        .Method("SetSoundWeak", &S::SetSoundWeak)
        .Method("ClearWavGameObject", &S::ClearWavGameObject)
        .Method("PlaySoundByResource", &S::PlaySoundByResource);
}
