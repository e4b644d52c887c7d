#pragma once
// The userdata behind every exported object. One layout for all holders:
//   Value     the object lives inside the userdata (value types, copies)
//   Shared    the userdata holds a std::shared_ptr<T>
//   Borrowed  a plain pointer to an object that outlives the state (singletons)
//   Engine    an engine::Ref<Object>; reads as destroyed once the object is
//
// Engine, Shared and Borrowed objects keep one userdata per object (a weak-
// valued table keyed by the object's address), so identity and table keys
// work in scripts.

#include "script/ClassInfo.h"
#include "script/Error.h"
#include "script/Lua.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace script {

enum class Holder : uint8_t { Value, Shared, Borrowed, Engine };

struct ObjectBox {
    static constexpr uint32_t kMagic = 0x5C1B0C5Au;

    uint32_t magic = kMagic;
    Holder holder = Holder::Value;
    const ClassInfo* cls = nullptr;    // class of the userdata's metatable
    void* ptr = nullptr;               // the object, typed as cls
    engine::Object* object = nullptr;  // Engine holder: the object as Object
    void* storage = nullptr;           // the holder inside the userdata
    void (*destroy)(ObjectBox*) = nullptr;

    bool Alive() const {
        if (holder == Holder::Engine) return object && !object->IsDestroyed();
        return ptr != nullptr;
    }
};

// The box at idx, or null when the value is not one of our objects (the size
// test keeps foreign userdata, such as files, from being read as a box).
inline ObjectBox* ToBox(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    // Light userdata has length 0, so this also keeps them out.
    if (!p || lua_objlen(L, idx) < sizeof(ObjectBox)) return nullptr;
    auto* box = static_cast<ObjectBox*>(p);
    return box->magic == ObjectBox::kMagic ? box : nullptr;
}

// Pushes the metatable of cls in this state; false (nothing pushed) when the
// class is not registered here.
bool PushClassMetatable(lua_State* L, const ClassInfo* cls);

// Makes a userdata with room for `size` bytes of holder storage aligned to
// `align`, sets cls's metatable (throws script::Error when not registered),
// leaves it on the stack and returns the box; *storage receives the storage.
ObjectBox* NewBox(lua_State* L, const ClassInfo* cls, Holder holder, size_t size, size_t align, void** storage);

// Identity table: pushes the userdata kept for key and returns its box, or
// returns null with nothing pushed.
ObjectBox* PushKnown(lua_State* L, const void* key);
// Remembers the userdata at idx under key.
void Remember(lua_State* L, const void* key, int idx);

// Pushes an engine object (nil when null or destroyed) as the most derived
// registered class, falling back to staticCls with staticPtr.
void PushEngineObject(lua_State* L, engine::Object* obj, const ClassInfo* staticCls, void* staticPtr);
// Pushes a pointer whose object the state does not own (nil when null).
void PushBorrowed(lua_State* L, void* ptr, const ClassInfo* cls);

// The object at idx as `target`: null for nil (when allowNil) or for a
// destroyed engine object; throws ArgError otherwise on a mismatch.
void* CheckObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil);
// Whether the value at idx is (or casts to) target; nil counts when allowNil.
bool IsObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil);
// Casts a box's object to target, or null when unrelated.
void* CastBox(const ObjectBox* box, const ClassInfo* target);

template <typename T>
void PushShared(lua_State* L, std::shared_ptr<T> p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        // Engine objects keep one kind of holder whatever handle they came in.
        PushEngineObject(L, const_cast<U*>(p.get()), &ClassOf<U>(), const_cast<U*>(p.get()));
    } else {
        const ClassInfo* cls = &ClassOf<U>();
        void* key = const_cast<U*>(p.get());
        if (ObjectBox* known = PushKnown(L, key)) {
            // Only this object's own box (see PushEngineObject).
            if (known->holder == Holder::Shared && known->Alive() && CastBox(known, cls) == key) return;
            lua_pop(L, 1);
        }
        void* storage = nullptr;
        U* typed = const_cast<U*>(p.get());
        ObjectBox* box =
            NewBox(L, cls, Holder::Shared, sizeof(std::shared_ptr<void>), alignof(std::shared_ptr<void>), &storage);
        // Held type-erased so any class of the object can share ownership.
        auto* held = new (storage) std::shared_ptr<void>(std::const_pointer_cast<U>(std::move(p)));
        box->ptr = typed;
        box->storage = held;
        box->destroy = [](ObjectBox* b) { static_cast<std::shared_ptr<void>*>(b->storage)->~shared_ptr(); };
        Remember(L, key, -1);
    }
}

// The shared_ptr held by the box at idx, cast to T; null for nil. Throws
// ArgError when the object is not held shared (a value or borrowed object).
template <typename T>
std::shared_ptr<T> CheckShared(lua_State* L, int idx) {
    using U = std::remove_cv_t<T>;
    if (lua_isnoneornil(L, idx)) return nullptr;
    void* p = CheckObject(L, idx, &ClassOf<U>(), true);
    if (!p) return nullptr;
    ObjectBox* box = ToBox(L, idx);
    if (box->holder != Holder::Shared) {
        throw ArgError(
            idx, ClassOf<U>().name + " held by the script expected, got a " + TypeNameAt(L, idx) + " it does not own");
    }
    // Aliasing constructor: shares ownership with the held pointer, whatever
    // the class the box was made as.
    return std::shared_ptr<T>(*static_cast<std::shared_ptr<void>*>(box->storage), static_cast<T*>(p));
}

// Copies or moves v into a new Value-held userdata.
template <typename T>
void PushValue(lua_State* L, T&& v) {
    using U = std::remove_cvref_t<T>;
    void* storage = nullptr;
    ObjectBox* box = NewBox(L, &ClassOf<U>(), Holder::Value, sizeof(U), alignof(U), &storage);
    U* obj = new (storage) U(std::forward<T>(v));
    box->ptr = obj;
    box->storage = obj;
    if constexpr (!std::is_trivially_destructible_v<U>) {
        box->destroy = [](ObjectBox* b) { static_cast<U*>(b->storage)->~U(); };
    }
}

// Constructs a Value-held userdata in place.
template <typename U, typename... A>
U* EmplaceValue(lua_State* L, A&&... args) {
    void* storage = nullptr;
    ObjectBox* box = NewBox(L, &ClassOf<U>(), Holder::Value, sizeof(U), alignof(U), &storage);
    // The box has no destroy function until the constructor succeeded: a
    // throwing constructor leaves a harmless empty box behind.
    U* obj = new (storage) U(std::forward<A>(args)...);
    box->ptr = obj;
    box->storage = obj;
    if constexpr (!std::is_trivially_destructible_v<U>) {
        box->destroy = [](ObjectBox* b) { static_cast<U*>(b->storage)->~U(); };
    }
    return obj;
}

}  // namespace script
