/*
 * Exposes the label width measurement to the scripts as a static call.
 */
#include "script/Class.h"
#include "system/ui/text/CGetLabelWidth.h"

void RegisterCGetLabelWidth(lua_State* L) {
    script::Class<CGetLabelWidth>(L, "CGetLabelWidth").StaticMethod("GetWidth", [](toolkit::UILabel* l) {
        return CGetLabelWidth::GetWidth(l);
    });
}
