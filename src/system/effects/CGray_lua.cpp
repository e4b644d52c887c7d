/*
 * Exposes CGray to Lua: the shared instance, the three colours and the calls that grey out or
 * restore an object. The lambdas turn script references into the raw pointers the C++ methods
 * take.
 */
#include <optional>

#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CGray.h"

void RegisterCGray(lua_State* L) {
    using G = CGray;
    script::Class<G>(L, "CGray")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<G>(G::getInstance()); })
        .StaticProperty(
            "g_instance", [] { return G::g_instance; }, [](engine::Ref<G> g) { G::g_instance = g; })
        .Method("SetGray",
                [](G& g, engine::Ref<engine::GameObject> go, std::optional<std::string> exclude) {
                    // An omitted name becomes a null pointer, meaning no exclusion. The pointer is
                    // valid only during this call.
                    g.SetGray(go.get(), exclude ? &*exclude : nullptr);
                })
        .Method("SetNormal", [](G& g, engine::Ref<engine::GameObject> go) { g.SetNormal(go.get()); })
        .Method("SetEnabled", [](G& g, bool on, engine::Ref<engine::GameObject> go) { g.SetEnabled(on, go.get()); })
        .Field("colorGray", &G::colorGray)
        .Field("colorRes", &G::colorRes)
        .Field("colorLableGray", &G::colorLableGray);
}
