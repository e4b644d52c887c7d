/*
 * Registers the slider for Lua with the progress bar's members.
 */
#include "script/Class.h"
#include "toolkit/widgets/UISlider.h"

using namespace toolkit;

void RegisterUISlider(lua_State* L) { script::Class<UISlider>(L, "UISlider").Base<UIProgressBar>(); }
