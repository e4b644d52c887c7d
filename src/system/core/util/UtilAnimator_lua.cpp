#include "system/core/util/UtilAnimator_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilAnimator.h"

void RegisterUtilAnimator(lua_State* L)
{
    script::Class<UtilAnimator>(L, "UtilAnimator")
        .StaticMethod("ForceCrossFade", &UtilAnimator::ForceCrossFade,
                      script::Defaults(int32_t{0}, engine::Animator::kNoTime));
}
