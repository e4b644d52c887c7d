/*
 * Binds UIResizeHandle to Lua: target, pivot and the size limits are plain fields read at each
 * resize, and Resize applies a delta without needing a drag message.
 */
#include "script/Class.h"
#include "toolkit/layout/UIResizeHandle.h"

using namespace toolkit;

void RegisterUIResizeHandle(lua_State* L) {
    script::Class<UIResizeHandle>(L, "UIResizeHandle")
        .Base<engine::Behaviour>()
        .Field("target", &UIResizeHandle::target)
        .Field("pivot", &UIResizeHandle::pivot)
        .Field("minWidth", &UIResizeHandle::minWidth)
        .Field("minHeight", &UIResizeHandle::minHeight)
        .Field("maxWidth", &UIResizeHandle::maxWidth)
        .Field("maxHeight", &UIResizeHandle::maxHeight)
        .Method("Resize", &UIResizeHandle::Resize);
}
