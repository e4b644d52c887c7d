/*
 * Registers the decimal-text operations as static methods, with the digit bound as a read-only
 * field. IsNumberText and the fixed answer texts are not registered, so scripts meet those texts
 * as results of the operations.
 */
#include "system/core/util/BigNumber_lua.h"

#include "script/Class.h"
#include "system/core/util/BigNumber.h"

void RegisterBigNumber(lua_State* L) {
    script::Class<BigNumber>(L, "BigNumber")
        .Constructor<>()
        .StaticReadOnlyField("MAX_LEN", &BigNumber::MAX_LEN)
        .StaticMethod("BigNumAdd", &BigNumber::BigNumAdd)
        .StaticMethod("BigNumSub", &BigNumber::BigNumSub)
        .StaticMethod("BigNumMul", &BigNumber::BigNumMul)
        .StaticMethod("BigNumDiv", &BigNumber::BigNumDiv)
        .StaticMethod("BigNumCompare", &BigNumber::BigNumCompare)
        .StaticMethod("gcd", &BigNumber::gcd)
        .StaticMethod("IsEachPrime", &BigNumber::IsEachPrime);
}
