#include "script/Class.h"
#include "system/world/CTower.h"

void RegisterCTower(lua_State* L) {
    using T = CTower;
    script::Class<T>(L, "CTower")
        .Base<engine::SwitchableComponent>()
        .Method("Die", &T::Die)
        .Method("Born", &T::Born)
        .Method("SetTowerInfo", &T::SetTowerInfo)
        .Field("m_Huan", &T::m_Huan)
        .Field("m_ShuiJing", &T::m_ShuiJing)
        .Field("m_Transform", &T::m_Transform);
}
