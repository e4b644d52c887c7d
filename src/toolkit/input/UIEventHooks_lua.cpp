/*
 * Lets Lua add callbacks to a UIEventHooks list by name, clear a list, and read the payload of the
 * latest message. Callbacks added here are never one-shot, so they stay until Clear.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/input/UIEventHooks.h"

using namespace toolkit;

void RegisterUIEventHooks(lua_State* L) {
    script::Class<UIEventHooks>(L, "UIEventHooks")
        .Base<engine::Behaviour>()
        .Method("Add",
                [](UIEventHooks& h, const std::string& list, std::function<void()> fn) {
                    UIDelegate* d = h.List(list);
                    // Add throws on an unknown name, since the callback would otherwise be lost
                    // silently; Clear just ignores one.
                    if (!d) throw std::runtime_error("UIEventHooks: no list named '" + list + "'");
                    d->Add(std::move(fn));
                })
        .Method("Clear",
                [](UIEventHooks& h, const std::string& list) {
                    if (UIDelegate* d = h.List(list)) d->Clear();
                })
        .Property("lastDelta", [](const UIEventHooks& h) { return h.lastDelta; })
        .Property("lastObject", [](const UIEventHooks& h) { return h.lastObject; })
        .StaticProperty("current", [] { return engine::Ref<UIEventHooks>(UIEventHooks::current); });
}
