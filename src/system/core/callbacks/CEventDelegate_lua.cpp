/*
 * Lets Lua create a CEventDelegate and assign its callbacks. Each setter takes the callback type
 * of its own field, so the conversion from a Lua function is chosen per field, and a field added
 * to the record needs its own line here.
 */
#include "system/core/callbacks/CEventDelegate_lua.h"

#include "script/Class.h"
#include "system/core/callbacks/CEventDelegate.h"

void RegisterCEventDelegate(lua_State* L) {
    using D = CEventDelegate;
    // Assigning replaces the field's whole chain instead of adding to it: after two assignments to
    // v1 only the second function is held. Assigning nil leaves the callback empty.
    script::Class<D>(L, "CEventDelegate")
        .Constructor<>()
        .WriteOnlyProperty("v1", [](D& d, EVENT_VOID f) { d.v1 = std::move(f); })
        .WriteOnlyProperty("v2", [](D& d, EVENT_INT f) { d.v2 = std::move(f); })
        .WriteOnlyProperty("v3", [](D& d, EVENT_BOOL f) { d.v3 = std::move(f); })
        .WriteOnlyProperty("v4", [](D& d, EVENT_FLOAT f) { d.v4 = std::move(f); })
        .WriteOnlyProperty("v5", [](D& d, EVENT_STRING f) { d.v5 = std::move(f); })
        .WriteOnlyProperty("v6", [](D& d, EVENT_ELEMENT f) { d.v6 = std::move(f); })
        .WriteOnlyProperty("v7", [](D& d, EVENT_ELEMENT_KEY f) { d.v7 = std::move(f); })
        .WriteOnlyProperty("v8", [](D& d, EVENT_ELEMENT_HIT f) { d.v8 = std::move(f); })
        .WriteOnlyProperty("v8_1", [](D& d, EVENT_ELEMENT_HIT_OPT f) { d.v8_1 = std::move(f); })
        .WriteOnlyProperty("v9", [](D& d, EVENT_ELEMENT_LOAD f) { d.v9 = std::move(f); })
        .WriteOnlyProperty("v10", [](D& d, EVENT_ELEMENT_HOTFIX_PROGRESS f) { d.v10 = std::move(f); })
        .WriteOnlyProperty("v11", [](D& d, EVENT_ELEMENT_HOTFIX_ERROR f) { d.v11 = std::move(f); })
        .WriteOnlyProperty("v12", [](D& d, EVENT_ELEMENT_ASSETS_PROGRESS f) { d.v12 = std::move(f); })
        .WriteOnlyProperty("v13", [](D& d, EVENT_ELEMENT_ASSETS_ERROR f) { d.v13 = std::move(f); });
}
