/*
 * Carries C++ objects into Lua as userdata boxes and takes them out again by class. The push
 * functions first look in an identity table for a box already filed under the object's address, so
 * an object pushed twice can come back as the same Lua value; otherwise they build a box with
 * NewBox and file it with Remember. On the way back, CheckObject and IsObject find the box, test
 * that its object is alive and let CastBox convert the pointer. The kind names serve the error
 * texts.
 */
#include "script/ObjectBox.h"

#include "script/CxxObject.h"
#include "script/Stack.h"
#include "script/StackGuard.h"

#include <cstring>
#include <typeinfo>

namespace script {

namespace {
// Registry key of the weak-valued identity table.
char kIdentityKey;

// Leaves the table on top, making it on first use. Its values are weak, so being filed here does
// not keep a box from being collected.
void PushIdentityTable(lua_State* L) {
    lua_pushlightuserdata(L, &kIdentityKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    // A false __metatable makes the script's getmetatable return false and its setmetatable
    // refuse, so the weak mode cannot be changed that way.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &kIdentityKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Rounds up to a multiple of a: 40 with 16 gives 55 / 16 * 16 = 48, while 48 stays 48.
size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
}  // namespace

// The suffix comes back apart from the name, so BadUpvalue can compare the bare name; TypeNameAt
// joins the two.
const char* KindNameAt(lua_State* L, int idx, const char** suffix) {
    *suffix = "";
    if (ObjectBox* box = ToBox(L, idx)) {
        if (!box->Alive()) *suffix = " (destroyed)";
        return box->cls ? box->cls->name.c_str() : "object";
    }
    if (CxxHeader* hdr = CxxHeaderAt(L, idx)) {
        if (!hdr->obj) *suffix = " (finalised)";
        return hdr->kind ? hdr->kind->name : "binder object";
    }
    if (lua_type(L, idx) == LUA_TNONE) return "no value";
    return luaL_typename(L, idx);
}

std::string TypeNameAt(lua_State* L, int idx) {
    const char* suffix = nullptr;
    const char* name = KindNameAt(L, idx, &suffix);
    return std::string(name) + suffix;
}

namespace detail {
void ThrowExpected(lua_State* L, int idx, const char* expected) {
    throw ArgError(idx, std::string(expected) + " expected, got " + TypeNameAt(L, idx));
}

void ThrowIntegerRange(int idx, lua_Number n) {
    throw ArgError(idx, "integer out of range (" + std::to_string(n) + ")");
}

void BadUpvalue(lua_State* L, int n, const char* want) {
    const char* suffix = nullptr;
    const char* got = KindNameAt(L, lua_upvalueindex(n), &suffix);
    // The right name with a suffix means the right kind of object, only already finalised;
    // anything else is reported as a wrong type. Plain pointers are used throughout, since
    // lua_error may skip destructors.
    if (*suffix && std::strcmp(got, want) == 0) {
        lua_pushfstring(L, "bad binder closure: its %s (upvalue %d) was finalised", want, n);
    } else {
        lua_pushfstring(L, "bad binder closure: upvalue %d is a %s%s, not a %s", n, got, suffix, want);
    }
    lua_error(L);
    __builtin_unreachable();
}
}  // namespace detail

// The key is the address of the ClassInfo. On true the metatable is left on the stack; on false
// nothing is.
bool PushClassMetatable(lua_State* L, const ClassInfo* cls) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

ObjectBox* NewBox(lua_State* L, const ClassInfo* cls, Holder holder, size_t size, size_t align, void** storage) {
    if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
    const size_t headerSize = sizeof(ObjectBox);
    // Rounding the payload's address up moves it by at most align - 1 bytes, so the extra align
    // bytes leave room for all of size.
    void* ud = lua_newuserdata(L, headerSize + align + size);
    // The header is built before the metatable is set, so a finaliser never meets raw memory. If
    // the class is not registered, the userdata is dropped without a metatable.
    auto* box = new (ud) ObjectBox();
    box->holder = holder;
    box->cls = cls;
    uintptr_t base = reinterpret_cast<uintptr_t>(ud) + headerSize;
    *storage = reinterpret_cast<void*>(AlignUp(base, align));
    if (!PushClassMetatable(L, cls)) {
        lua_pop(L, 1);
        throw Error("class " + cls->name + " is not registered with this Lua state");
    }
    lua_setmetatable(L, -2);
    return box;
}

// A hit leaves the box on top of the stack; a miss returns null with the stack as it was.
ObjectBox* PushKnown(lua_State* L, const void* key) {
    PushIdentityTable(L);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (ObjectBox* box = ToBox(L, -1)) return box;
    lua_pop(L, 1);
    return nullptr;
}

void Remember(lua_State* L, const void* key, int idx) {
    // Made absolute first, because the pushes below shift relative indices: with 5 values on the
    // stack, -1 becomes 5.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    PushIdentityTable(L);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, idx);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void PushEngineObject(lua_State* L, engine::Object* obj, const ClassInfo* staticCls, void* staticPtr) {
    if (!obj || obj->IsDestroyed()) {
        lua_pushnil(L);
        return;
    }
    luaL_checkstack(L, 4, "push object");
    if (ObjectBox* known = PushKnown(L, obj)) {
        // Trusted only when it is this object's box: a script with the debug
        // library can reach the table and file another box under the key.
        if (known->holder == Holder::Engine && known->object == obj) {
            // Seen before as a base class: now known as the more derived one.
            if (known->cls != staticCls && staticCls->DerivesFrom(known->cls) && PushClassMetatable(L, staticCls)) {
                // Metatable, class and pointer have to change together, since CastBox returns ptr
                // unadjusted when the classes are equal.
                lua_setmetatable(L, -2);
                known->cls = staticCls;
                known->ptr = staticPtr;
            }
            return;
        }
        // Another object's box is left alone; the new one made below takes over the entry under
        // this key.
        lua_pop(L, 1);
    }
    const ClassInfo* cls = staticCls;
    void* ptr = staticPtr;
    // Prefers the object's actual class to the caller's static one, but only if that class can
    // produce its own pointer from an Object and is registered with this state.
    if (const ClassInfo* dyn = FindEngineClass(typeid(*obj)); dyn && dyn != cls && dyn->fromObject) {
        if (PushClassMetatable(L, dyn)) {
            // Pushed only to test for registration; NewBox fetches the metatable again.
            lua_pop(L, 1);
            cls = dyn;
            ptr = dyn->fromObject(obj);
        }
    }
    if (!PushClassMetatable(L, cls)) {
        // A class without exports of its own still crosses as an Object.
        const ClassInfo* base = &ClassOf<engine::Object>();
        if (!PushClassMetatable(L, base)) throw Error("class " + cls->name + " is not registered with this Lua state");
        lua_pop(L, 1);
        cls = base;
        ptr = obj;
    } else {
        lua_pop(L, 1);
    }
    void* storage = nullptr;
    using Held = engine::Ref<engine::Object>;
    ObjectBox* box = NewBox(L, cls, Holder::Engine, sizeof(Held), alignof(Held), &storage);
    auto* held = new (storage) Held(obj);
    box->ptr = ptr;
    box->object = obj;
    box->storage = held;
    // Lua frees userdata memory without running C++ destructors, so the Ref built in the storage
    // has to be ended by hand.
    box->destroy = [](ObjectBox* b) { static_cast<Held*>(b->storage)->~Held(); };
    Remember(L, obj, -1);
}

void PushBorrowed(lua_State* L, void* ptr, const ClassInfo* cls) {
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    luaL_checkstack(L, 4, "push object");
    if (ObjectBox* known = PushKnown(L, ptr)) {
        // An address alone does not identify an object: a struct and its first member share one.
        // The box is reused only if it casts to the wanted class at the same address; otherwise a
        // new box replaces it in the table.
        if (known->holder != Holder::Value && known->Alive() && CastBox(known, cls) == ptr) return;
        lua_pop(L, 1);
    }
    void* storage = nullptr;
    // Size 0, as the box carries only the address and has no payload to construct.
    ObjectBox* box = NewBox(L, cls, Holder::Borrowed, 0, 1, &storage);
    box->ptr = ptr;
    Remember(L, ptr, -1);
}

// Tries the equal class first, then the class's own Cast, and for engine objects finally asks the
// target to derive its pointer from the Object, which can also reach a class more derived than the
// box's. Null means the object is not a target.
void* CastBox(const ObjectBox* box, const ClassInfo* target) {
    if (box->cls == target) return box->ptr;
    if (!box->ptr) return nullptr;
    if (void* p = box->cls->Cast(box->ptr, target)) return p;
    if (box->holder == Holder::Engine && target->fromObject) return target->fromObject(box->object);
    return nullptr;
}

// Null comes back only with allowNil, for nil, a missing argument or a destroyed object. A value
// of the wrong type throws even then.
void* CheckObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) {
        if (allowNil) return nullptr;
        throw ArgError(idx, target->name + " expected, got " + (t == LUA_TNONE ? "no value" : "nil"));
    }
    ObjectBox* box = ToBox(L, idx);
    if (!box) throw ArgError(idx, target->name + " expected, got " + TypeNameAt(L, idx));
    if (!box->Alive()) {
        // A destroyed object counts as missing.
        if (allowNil) return nullptr;
        throw ArgError(idx, target->name + " expected, got a destroyed " + box->cls->name);
    }
    if (void* p = CastBox(box, target)) return p;
    throw ArgError(idx, target->name + " expected, got " + TypeNameAt(L, idx));
}

// Answers without throwing and follows CheckObject case by case; a change to what one accepts has
// to be made in the other, or a value that passes here could still throw there.
bool IsObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) return allowNil;
    ObjectBox* box = ToBox(L, idx);
    if (!box) return false;
    if (!box->Alive()) return allowNil;
    return CastBox(box, target) != nullptr;
}

}  // namespace script
