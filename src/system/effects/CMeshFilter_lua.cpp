/*
 * Lets scripts request the grid mesh and reach its filter and material. The size and segment
 * fields are not bound here.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CMeshFilter.h"

void RegisterCMeshFilter(lua_State* L) {
    using C = CMeshFilter;
    script::Class<C>(L, "CMeshFilter")
        .Base<engine::SwitchableComponent>()
        .Method("Awake", &C::Awake)
        .Method("Start", &C::Start)
        .Method("CreateMeshFilter", &C::CreateMeshFilter)
        .Field("mf", &C::mf)
        .Field("material", &C::material);
}
