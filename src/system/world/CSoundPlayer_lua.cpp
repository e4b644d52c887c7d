#include "script/Class.h"
#include "system/world/CSoundPlayer.h"

void RegisterCSoundPlayer(lua_State* L) {
    using P = CSoundPlayer;
    script::Class<P>(L, "CSoundPlayer")
        .Base<engine::SwitchableComponent>()
        .Field("playerMode", &P::playerMode)
        .Field("audioSource", &P::audioSource)
        .Field("isPlayAwake", &P::isPlayAwake)
        .Field("m_isPlay", &P::m_isPlay)
        .Field("m_volume", &P::m_volume)
        .Field("m_isBgMusic", &P::m_isBgMusic)
        .Method("play", &P::play)
        .Method("stop", &P::stop);
}
