#include "script/Class.h"
#include "system/world/CShenBing.h"

void RegisterCShenBing(lua_State* L) {
    using S = CShenBing;
    script::Class<S>(L, "CShenBing")
        .Base<engine::SwitchableComponent>()
        .Method("setCameraInfo", &S::setCameraInfo)
        .Method("setName", &S::setName)
        .Method("setMotionRun", &S::setMotionRun)
        .Method("resetCamera", &S::resetCamera)
        .Method("EnterScene", &S::EnterScene)
        .Method("Change", &S::Change)
        .Field("normalDistance", &S::normalDistance)
        .Field("normalRotationX", &S::normalRotationX)
        .Field("moveTransform", &S::moveTransform)
        .Field("isShowName", &S::isShowName);
}
