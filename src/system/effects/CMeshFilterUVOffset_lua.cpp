/*
 * Exposes the texture-rectangle quad to scripts. Setting begin or end as a field changes just the
 * stored value; SetUV is the call that puts a rectangle on the mesh.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CMeshFilterUVOffset.h"

void RegisterCMeshFilterUVOffset(lua_State* L) {
    using C = CMeshFilterUVOffset;
    script::Class<C>(L, "CMeshFilterUVOffset")
        .Base<engine::SwitchableComponent>()
        .Method("SetUV", &C::SetUV)
        .Field("arg", &C::arg)
        .Field("begin", &C::begin)
        .Field("end", &C::end)
        .Field("meshSizeX", &C::meshSizeX)
        .Field("meshSizeZ", &C::meshSizeZ)
        .Field("meshSegment", &C::meshSegment)
        .Field("meshRenderer", &C::meshRenderer)
        .Field("meshFilter", &C::meshFilter);
}
