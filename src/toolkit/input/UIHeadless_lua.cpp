/*
 * Lets Lua scripts queue UI input and take pictures through static functions, with no driver
 * object in their hands. The input calls and pending go through UIHeadless::Instance(), so scripts
 * share one queue of steps and the first such call makes the driver. The captures are static and
 * need no driver.
 */
#include "script/Class.h"
#include "toolkit/input/UIHeadless.h"

using namespace toolkit;

void RegisterUIHeadless(lua_State* L) {
    script::Class<UIHeadless>(L, "UIHeadless")
        .StaticMethod("Press", [](float x, float y) { UIHeadless::Instance().Press(x, y); })
        .StaticMethod("Release", [](float x, float y) { UIHeadless::Instance().Release(x, y); })
        .StaticMethod("Click", [](float x, float y) { UIHeadless::Instance().Click(x, y); })
        .StaticMethod("Drag", [](float x0, float y0, float x1, float y1,
                                 int frames) { UIHeadless::Instance().Drag(x0, y0, x1, y1, frames); })
        .StaticMethod("Key", [](int key) { UIHeadless::Instance().Key(static_cast<engine::Key>(key)); })
        .StaticProperty("pending", [] { return UIHeadless::Instance().pending(); })
        .StaticMethod("Capture", [](std::string path) { return UIHeadless::Capture(path); })
        .StaticMethod("CaptureObject",
                      [](engine::GameObject* go, std::string path) { return UIHeadless::CaptureObject(go, path); });
}
