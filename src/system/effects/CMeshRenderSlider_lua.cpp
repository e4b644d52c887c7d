/*
 * Binds the head-top bar for scripts on top of CHeadRect. A script sets value and the next Update
 * applies it; height and renderQueue are read when the mesh is built, so they must be set before
 * that.
 */
#include "script/Class.h"
#include "system/effects/CMeshRenderSlider.h"

void RegisterCMeshRenderSlider(lua_State* L) {
    using C = CMeshRenderSlider;
    script::Class<C>(L, "CMeshRenderSlider")
        .Base<CHeadRect>()
        .StaticProperty("PIXELS_RATE_TO_MORVEK", [] { return C::PIXELS_RATE_TO_MORVEK; })
        .Field("meshRenderer", &C::meshRenderer)
        .Field("meshFilter", &C::meshFilter)
        .Field("meshSizeX", &C::meshSizeX)
        .Field("meshSizeZ", &C::meshSizeZ)
        .Field("meshSegment", &C::meshSegment)
        .Field("meshEulerAngles", &C::meshEulerAngles)
        .Field("width", &C::width)
        .Field("height", &C::height)
        .Field("value", &C::value)
        .Field("renderQueue", &C::renderQueue);
}
