/*
 * Lets scripts clip the particles under a transform; the band limits are not bound here.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/ParticleClip.h"

void RegisterParticleClip(lua_State* L) {
    using P = ParticleClip;
    script::Class<P>(L, "ParticleClip")
        .Base<engine::SwitchableComponent>()
        .Method("DoClip", [](P& p, engine::Ref<engine::Transform> t) { p.DoClip(t.get()); });
}
