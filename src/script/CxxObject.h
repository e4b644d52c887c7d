#pragma once
// Plain C++ objects owned by the Lua state (call descriptors, property
// accessors, the state record, ...): a userdata with a finaliser that runs the
// destructor. Only the binder creates them, but a script with the debug
// library can take one out of an upvalue or the registry and hand it back
// anywhere, run its finaliser by hand or give it another metatable. So every
// read checks the header: our magic, then the payload's own kind (one tag per
// C++ type), then that it was not finalised. A mismatch is a Lua error or a
// "not one of ours", never a reinterpretation.

#include "script/Lua.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace script {

// The kind of a payload. Its address is the tag; the name is for messages.
struct CxxKind {
    const char* name;
};

// One kind per payload type X. Give it a readable name by specialising, right
// after the type: template <> inline constexpr CxxKind kCxxKind<X>{"..."};
template <typename X>
inline constexpr CxxKind kCxxKind{"binder object"};

// Lua userdata are only 8-byte aligned: the object is placed after the
// header at its own alignment.
struct CxxHeader {
    static constexpr uint32_t kMagic = 0xC0DEB0C5u;
    uint32_t magic = kMagic;
    const CxxKind* kind = nullptr;
    void* obj = nullptr;  // null once finalised
    void (*destroy)(void*) = nullptr;
};

// Pushes the shared metatable of C++-owned userdata (a checked __gc).
void PushCxxMetatable(lua_State* L);

// The header of the payload at idx; null for anything else (the size test
// keeps smaller userdata, such as files, from being read past their end).
inline CxxHeader* CxxHeaderAt(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || lua_objlen(L, idx) < sizeof(CxxHeader)) return nullptr;
    auto* hdr = static_cast<CxxHeader*>(p);
    return hdr->magic == CxxHeader::kMagic ? hdr : nullptr;
}

// A payload of type X (B itself or derived from it) kept under B's kind:
// readers ask for a B (ToCxx<B>), and the object sits in the userdata
// itself, one load away from its header.
template <typename B, typename X, typename... A>
X* NewCxxAs(lua_State* L, A&&... args) {
    static_assert(std::is_base_of_v<B, X>);
    void* ud = lua_newuserdata(L, sizeof(CxxHeader) + alignof(X) + sizeof(X));
    auto* hdr = new (ud) CxxHeader();
    hdr->kind = &kCxxKind<B>;
    PushCxxMetatable(L);
    lua_setmetatable(L, -2);
    const uintptr_t at = reinterpret_cast<uintptr_t>(ud) + sizeof(CxxHeader);
    void* place = reinterpret_cast<void*>((at + alignof(X) - 1) / alignof(X) * alignof(X));
    // No destroy function until the constructor succeeded.
    X* obj = new (place) X(std::forward<A>(args)...);
    hdr->obj = static_cast<B*>(obj);
    hdr->destroy = [](void* p) { static_cast<X*>(static_cast<B*>(p))->~X(); };
    return obj;
}

template <typename X, typename... A>
X* NewCxx(lua_State* L, A&&... args) {
    return NewCxxAs<X, X>(L, std::forward<A>(args)...);
}

// The live payload of kind X at idx; null for anything else.
template <typename X>
X* ToCxx(lua_State* L, int idx) {
    CxxHeader* hdr = CxxHeaderAt(L, idx);
    return hdr && hdr->kind == &kCxxKind<X> ? static_cast<X*>(hdr->obj) : nullptr;
}

namespace detail {
// Raises "bad binder closure: upvalue n is a <what is there>, not a <want>".
[[noreturn]] void BadUpvalue(lua_State* L, int n, const char* want);
}  // namespace detail

// Upvalue n of the running C closure as the payload of kind X it was made
// with. Raises a Lua error when a script replaced it or finalised it, so call
// it before anything with a destructor is alive in the caller.
template <typename X>
X* UpvalueCxx(lua_State* L, int n) {
    CxxHeader* hdr = CxxHeaderAt(L, lua_upvalueindex(n));
    if (hdr && hdr->kind == &kCxxKind<X> && hdr->obj) [[likely]]
        return static_cast<X*>(hdr->obj);
    detail::BadUpvalue(L, n, kCxxKind<X>.name);
}

}  // namespace script
