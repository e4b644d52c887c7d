/*
 * Gives Lua the value, steps and direction of a bar, a forced redraw and change callbacks. Setting
 * steps or direction alone redraws nothing; call ForceUpdate after it.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIProgressBar.h"

using namespace toolkit;

void RegisterUIProgressBar(lua_State* L) {
    script::Class<UIProgressBar>(L, "UIProgressBar")
        .Base<engine::Behaviour>()
        .Property("value", &UIProgressBar::value, &UIProgressBar::SetValue)
        .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
        .Field("fillDirection", &UIProgressBar::fillDirection)
        .Method("ForceUpdate", [](UIProgressBar& p) { p.ForceUpdate(); })
        .Method("AddChange", [](UIProgressBar& p, std::function<void()> fn) { p.onChange.Add(std::move(fn)); });
}
