/*
 * Gathers the script registration functions of the helper classes into one list of name and
 * function pairs. Building the list registers nothing: the entries hold function addresses, to be
 * called later with a script state.
 */
#include "system/core/util/UtilExports.h"

#include "system/core/util/BigNumber_lua.h"
#include "system/core/util/Bezier_lua.h"
#include "system/core/util/CMathX_lua.h"
#include "system/core/util/DateTime_lua.h"
#include "system/core/util/StringMD5_lua.h"
#include "system/core/util/UtilAnimation_lua.h"
#include "system/core/util/UtilAnimator_lua.h"
#include "system/core/util/UtilCamera_lua.h"
#include "system/core/util/UtilGameObject_lua.h"
#include "system/core/util/UtilInt64_lua.h"
#include "system/core/util/UtilTime_lua.h"
#include "system/core/util/Util_lua.h"
#include "system/core/util/UtilityLZMA_lua.h"
#include "system/core/util/UtilityZip_lua.h"

script::BindList UtilBindList()
{
    // A new helper needs its header included above and an entry here. One entry may register
    // several script classes: UtilAnimation also brings Animation and AnimationState.
    return {
        {"DateTime", &RegisterDateTime},
        {"Util", &RegisterUtil},
        {"StringMD5", &RegisterStringMD5},
        {"UtilTime", &RegisterUtilTime},
        {"UtilInt64", &RegisterUtilInt64},
        {"BigNumber", &RegisterBigNumber},
        {"CMathX", &RegisterCMathX},
        {"Bezier", &RegisterBezier},
        {"UtilGameObject", &RegisterUtilGameObject},
        {"UtilAnimation", &RegisterUtilAnimation},
        {"UtilAnimator", &RegisterUtilAnimator},
        {"UtilCamera", &RegisterUtilCamera},
        {"UtilityZip", &RegisterUtilityZip},
        {"UtilityLZMA", &RegisterUtilityLZMA},
    };
}
