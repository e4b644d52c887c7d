/*
 * Describes CCamera to Lua under the name "CCamera", so that scripts can reach the instance, its
 * culling-mask methods and its camera, light and UI fields.
 */
#include "system/core/scene/CCamera_lua.h"

#include "script/Class.h"
#include "system/core/scene/CCamera.h"

void RegisterCCamera(lua_State* L) {
    // The quoted names are what scripts use, so a C++ member can be renamed without touching
    // scripts as long as its string stays.
    script::Class<CCamera>(L, "CCamera")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", &CCamera::getInstance)
        .Method("SetCullingMaskNothing", &CCamera::SetCullingMaskNothing)
        .Method("ResetCullingMask", &CCamera::ResetCullingMask)
        .Field("uiRoot", &CCamera::uiRoot)
        .Field("mainCamera", &CCamera::mainCamera)
        .Field("headCamera", &CCamera::headCamera)
        .Field("uiCamera", &CCamera::uiCamera)
        .Field("mLight", &CCamera::mLight)
        .Field("uiGame", &CCamera::uiGame)
        .Field("uiMain", &CCamera::uiMain)
        .Field("uiAlert", &CCamera::uiAlert)
        .Field("uiFloat", &CCamera::uiFloat)
        .Field("uiMask", &CCamera::uiMask);
}
