/*
 * Binds the flipbook for scripts on top of CHeadRect, so a script can choose atlas and prefix,
 * start and stop play, and tune size and speed. GetAtlas is wrapped so that the script receives a
 * counted reference and not a bare pointer.
 */
#include "script/Class.h"
#include "system/effects/CMeshRenderAnimation.h"

void RegisterCMeshRenderAnimation(lua_State* L) {
    using C = CMeshRenderAnimation;
    // The atlas name is not bound as a field; SetAtlasName changes it and fetches the atlas too.
    // Likewise SetSpritePrefix clears the sprite list and mesh, which assigning spritePrefix does
    // not.
    script::Class<C>(L, "CMeshRenderAnimation")
        .Base<CHeadRect>()
        .Method("SetAtlasName", &C::SetAtlasName)
        .Method("GetAtlas", [](C& c) { return engine::Ref<toolkit::UIAtlas>(c.GetAtlas()); })
        .Method("SetSpritePrefix", &C::SetSpritePrefix)
        .Method("StartPlay", &C::StartPlay)
        .Method("StopPlay", &C::StopPlay)
        .Method("RebuildSpriteList", &C::RebuildSpriteList)
        .Method("SetUV", &C::SetUV)
        .Method("SaveAtlasName", &C::SaveAtlasName)
        .Method("ClearReference", &C::ClearReference)
        .Method("ClearMesh", &C::ClearMesh)
        .Method("SetPixelSize", &C::SetPixelSize)
        .StaticProperty("PIXELS_RATE_TO_MORVEK", [] { return C::PIXELS_RATE_TO_MORVEK; })
        .Field("meshRenderer", &C::meshRenderer)
        .Field("meshFilter", &C::meshFilter)
        .Field("playing", &C::playing)
        .Field("meshSizeX", &C::meshSizeX)
        .Field("meshSizeZ", &C::meshSizeZ)
        .Field("meshSegment", &C::meshSegment)
        .Field("meshEulerAngles", &C::meshEulerAngles)
        .Field("atlas", &C::atlas)
        .Field("spritePrefix", &C::spritePrefix)
        .Field("renderQueue", &C::renderQueue)
        .Field("fps", &C::fps)
        .Field("loop", &C::loop)
        .Field("pixelSizeX", &C::pixelSizeX)
        .Field("pixelSizeZ", &C::pixelSizeZ);
}
