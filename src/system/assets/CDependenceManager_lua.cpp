/*
 * Binds the dependency manager to Lua; getInstance wraps the raw pointer in an engine Ref, and the
 * other entries bind the C++ members directly, the download handlers included.
 */
#include "script/Class.h"
#include "system/assets/CDependenceManager.h"

void RegisterCDependenceManager(lua_State* L) {
    using D = CDependenceManager;
    script::Class<D>(L, "CDependenceManager")
        .StaticMethod("getInstance", [] { return engine::Ref<D>(D::getInstance()); })
        .Method("Init", &D::Init)
        .Method("GetDependencies", &D::GetDependencies)
        .Method("GetDependenciesByLua", &D::GetDependenciesByLua)
        .Method("OnComplete", &D::OnComplete)
        .Method("OnError", &D::OnError)
        .Method("OnProgress", &D::OnProgress);
}
