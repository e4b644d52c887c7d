/*
 * Binds the static helpers of CMathX, and its tmpPos field, to a script class of the same name.
 * The quoted strings are the names scripts call, so their spelling has to stay as it is even if a
 * C++ method is renamed.
 */
#include "system/core/util/CMathX_lua.h"

#include "script/Class.h"
#include "system/core/util/CMathX.h"

using engine::Vector3;

void RegisterCMathX(lua_State* L) {
    // EularAngle is overloaded, so its plain address would be ambiguous here; the two lambdas each
    // select one form, by one vector or by two, and are registered under the same name. tmpPos is
    // bound by address, so it refers to the very storage the C++ helpers overwrite.
    script::Class<CMathX>(L, "CMathX")
        .Constructor<>()
        .StaticField("tmpPos", &CMathX::tmpPos)
        .StaticMethod("Direction", &CMathX::Direction)
        .StaticMethod("DirectionGrid", &CMathX::DirectionGrid)
        .StaticMethod("PositionNextGrid", &CMathX::PositionNextGrid)
        .StaticMethod("PositionNextGridByDir", &CMathX::PositionNextGridByDir)
        .StaticMethod("CompareGrid", &CMathX::CompareGrid)
        .StaticMethod("Distance", &CMathX::Distance)
        .StaticMethod("DistanceSquare", &CMathX::DistanceSquare)
        .StaticMethod("DistanceOfHorizontal", &CMathX::DistanceOfHorizontal)
        .StaticMethod("DistanceOfVertical", &CMathX::DistanceOfVertical)
        .StaticMethod("GetScreemDistance", &CMathX::GetScreemDistance)
        .StaticMethod("GetIfInRectArea", &CMathX::GetIfInRectArea)
        .StaticMethod("Angle", &CMathX::Angle)
        .StaticMethod("EularAngle", [](Vector3 direction) { return CMathX::EularAngle(direction); })
        .StaticMethod("EularAngle", [](Vector3 from, Vector3 to) { return CMathX::EularAngle(from, to); })
        .StaticMethod("GetEualrAngleFormDirection", &CMathX::GetEualrAngleFormDirection)
        .StaticMethod("EularOfHorizontal", &CMathX::EularOfHorizontal)
        .StaticMethod("GapValueBetweenEuler", &CMathX::GapValueBetweenEuler)
        .StaticMethod("VectorTranslator", &CMathX::VectorTranslator)
        .StaticMethod("RandomEularY", &CMathX::RandomEularY)
        .StaticMethod("VectorFormTo", &CMathX::VectorFormTo)
        .StaticMethod("bit_and", &CMathX::bit_and)
        .StaticMethod("bit_or", &CMathX::bit_or)
        .StaticMethod("bit_not", &CMathX::bit_not)
        .StaticMethod("bit_left", &CMathX::bit_left)
        .StaticMethod("bit_right", &CMathX::bit_right);
}
