/*
 * Makes the capture tool available to scripts, either as the shared instance or as one they
 * construct. The sizes are bound as properties, so reading one runs the cached lookup behind it.
 */
#include "script/Class.h"
#include "system/ui/capture/CScreenTool.h"

void RegisterCScreenTool(lua_State* L) {
    script::Class<CScreenTool>(L, "CScreenTool")
        .Constructor<>()
        .StaticMethod("GetInstance", &CScreenTool::GetInstance)
        .Property("realScreenWidth", [](CScreenTool& t) { return t.realScreenWidth(); })
        .Property("realScreenHeight", [](CScreenTool& t) { return t.realScreenHeight(); })
        .Method("ScreenShots", &CScreenTool::ScreenShots)
        .Method("ResetTexture", &CScreenTool::ResetTexture);
}
