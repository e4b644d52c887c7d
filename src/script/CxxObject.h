#pragma once
// Plain C++ objects owned by the Lua state (function descriptors, property
// accessors, boxed std::function): a userdata with a finaliser that runs the
// destructor. Only the binder creates and reads them.

#include "script/Lua.h"

#include <cstdint>
#include <new>
#include <utility>

namespace script {

// Lua userdata are only 8-byte aligned: the object is placed after the
// header at its own alignment.
struct CxxHeader {
    static constexpr uint32_t kMagic = 0xC0DEB0C5u;
    uint32_t magic = kMagic;
    void* obj = nullptr;
    void (*destroy)(void*) = nullptr;
};

// Pushes the shared metatable of C++-owned userdata (just __gc).
void PushCxxMetatable(lua_State* L);

template <typename X, typename... A>
X* NewCxx(lua_State* L, A&&... args) {
    void* ud = lua_newuserdata(L, sizeof(CxxHeader) + alignof(X) + sizeof(X));
    auto* hdr = new (ud) CxxHeader();
    PushCxxMetatable(L);
    lua_setmetatable(L, -2);
    const uintptr_t at = reinterpret_cast<uintptr_t>(ud) + sizeof(CxxHeader);
    void* place = reinterpret_cast<void*>((at + alignof(X) - 1) / alignof(X) * alignof(X));
    X* obj = new (place) X(std::forward<A>(args)...);
    hdr->obj = obj;
    hdr->destroy = [](void* p) { static_cast<X*>(p)->~X(); };
    return obj;
}

// The object of a C++-owned userdata at idx; null for anything else.
template <typename X>
X* ToCxx(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || lua_objlen(L, idx) < sizeof(CxxHeader)) return nullptr;
    auto* hdr = static_cast<CxxHeader*>(p);
    return hdr->magic == CxxHeader::kMagic ? static_cast<X*>(hdr->obj) : nullptr;
}

// Unchecked access for upvalues the binder itself set.
template <typename X>
X* UpvalueCxx(lua_State* L, int n) {
    return static_cast<X*>(static_cast<CxxHeader*>(lua_touserdata(L, lua_upvalueindex(n)))->obj);
}

}  // namespace script
