/*
 * Registers the constructor, the evaluation method, the four control points and ti for scripts;
 * the coefficients and the b0 to b3 copies are not registered.
 */
#include "system/core/util/Bezier_lua.h"

#include "script/Class.h"
#include "system/core/util/Bezier.h"

using engine::Vector3;

void RegisterBezier(lua_State* L) {
    script::Class<Bezier>(L, "Bezier")
        .Constructor<Vector3, Vector3, Vector3, Vector3>()
        .Method("GetPointAtTime", &Bezier::GetPointAtTime)
        .Field("p0", &Bezier::p0)
        .Field("p1", &Bezier::p1)
        .Field("p2", &Bezier::p2)
        .Field("p3", &Bezier::p3)
        .Field("ti", &Bezier::ti);
}
