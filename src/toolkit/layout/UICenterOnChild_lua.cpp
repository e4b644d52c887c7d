/*
 * Exposes UICenterOnChild to Lua: the plain settings can be read and written, the centred object
 * is read through a property, and the two callbacks can only be assigned. Recenter and CenterOn
 * let a script start the centring itself.
 */
#include "script/Class.h"
#include "toolkit/layout/UICenterOnChild.h"

using namespace toolkit;

void RegisterUICenterOnChild(lua_State* L) {
    // CenterOn is bound through a lambda because the class has a second, protected overload, and a
    // bare member pointer would be ambiguous.
    script::Class<UICenterOnChild>(L, "UICenterOnChild")
        .Base<engine::Behaviour>()
        .Field("springStrength", &UICenterOnChild::springStrength)
        .Field("nextPageThreshold", &UICenterOnChild::nextPageThreshold)
        .Field("alignment", &UICenterOnChild::alignment)
        .Field("btnKey", &UICenterOnChild::btnKey)
        .Field("eventID", &UICenterOnChild::eventID)
        .Field("offsetdis", &UICenterOnChild::offsetdis)
        .Field("isToggle", &UICenterOnChild::isToggle)
        .Property("centeredObject",
                  [](const UICenterOnChild& c) { return engine::Ref<engine::GameObject>(c.centeredObject()); })
        .WriteOnlyProperty("onCenter",
                           [](UICenterOnChild& c, UICenterOnChild::OnCenterCallback fn) { c.onCenter = fn; })
        .WriteOnlyProperty("onFinished", [](UICenterOnChild& c, std::function<void()> fn) { c.onFinished = fn; })
        .Method("Recenter", &UICenterOnChild::Recenter)
        .Method("CenterOn", [](UICenterOnChild& c, engine::Transform* t) { c.CenterOn(t); });
}
