#pragma once
// The one overload set of conversions between C++ and Lua values:
//
//   template <> struct script::Stack<X> {
//       static void Push(lua_State* L, const X& v);   // C++ -> Lua
//       static X Check(lua_State* L, int idx);        // Lua -> C++, throws script::ArgError
//       static int Match(lua_State* L, int idx);      // 0 no, 1 convertible, 2 exact
//   };
//
// A subsystem adds conversions for its own types by specialising Stack beside
// the type (in its _lua.cpp or a _lua.h). Exported classes need nothing: the
// primary template moves them as userdata (see ObjectBox.h):
//   T (copyable)          pushed as a copy; checked as T& into the userdata
//   T* / T& returned      pushed without ownership (objects outliving the state)
//   engine::Ref<T>, T*    engine objects: one userdata per object, nil once destroyed
//   std::shared_ptr<T>    shared ownership between C++ and the script
// Built in: bool, integers, floating point, enums (numbers), std::string,
// std::string_view, const char*, std::optional<T> (nil for none),
// std::vector<T> (tables from 1), std::map / std::unordered_map (tables),
// and, in their headers, script::LuaRef, script::Value and std::function.

#include "script/ObjectBox.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace script {

template <typename T>
inline constexpr bool kIsEngineClass = std::is_base_of_v<engine::Object, T>;

namespace detail {
// The failures of the conversions, kept out of line so that the checks
// themselves inline into every bound call.
[[noreturn, gnu::cold]] void ThrowExpected(lua_State* L, int idx, const char* expected);
[[noreturn, gnu::cold]] void ThrowIntegerRange(int idx, lua_Number n);
}  // namespace detail

template <typename T>
using Decay = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
struct Stack {
    static_assert(std::is_class_v<T>, "no script conversion for this type: specialise script::Stack<T>");
    using ObjectType = T;  // an exported class: the script API reference names it

    static void Push(lua_State* L, const T& v) {
        if constexpr (kIsEngineClass<T>) {
            PushEngineObject(L, const_cast<T*>(&v), &ClassOf<T>(), const_cast<T*>(&v));
        } else if constexpr (std::is_copy_constructible_v<T>) {
            PushValue(L, v);
        } else {
            PushBorrowed(L, const_cast<T*>(&v), &ClassOf<T>());
        }
    }
    static void Push(lua_State* L, T&& v) requires(!kIsEngineClass<T> && std::is_move_constructible_v<T>) {
        PushValue(L, std::move(v));
    }
    static T& Check(lua_State* L, int idx) { return *static_cast<T*>(CheckObject(L, idx, &ClassOf<T>(), false)); }
    static int Match(lua_State* L, int idx) { return IsObject(L, idx, &ClassOf<T>(), false) ? 2 : 0; }
};

// Pointers to exported classes; nil is the null pointer, and so is a
// destroyed engine object.
template <typename T>
struct Stack<T*> {
    using U = std::remove_cv_t<T>;
    using ObjectType = U;
    static void Push(lua_State* L, T* p) {
        if constexpr (kIsEngineClass<U>) {
            PushEngineObject(L, const_cast<U*>(p), &ClassOf<U>(), const_cast<U*>(p));
        } else {
            PushBorrowed(L, const_cast<U*>(p), &ClassOf<U>());
        }
    }
    static T* Check(lua_State* L, int idx) { return static_cast<U*>(CheckObject(L, idx, &ClassOf<U>(), true)); }
    static int Match(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return 1;
        return IsObject(L, idx, &ClassOf<U>(), true) ? 2 : 0;
    }
};

template <typename T>
struct Stack<engine::Ref<T>> {
    using ObjectType = std::remove_cv_t<T>;
    static void Push(lua_State* L, const engine::Ref<T>& r) {
        T* p = r.get();
        PushEngineObject(L, p, &ClassOf<T>(), p);
    }
    static engine::Ref<T> Check(lua_State* L, int idx) {
        return engine::Ref<T>(static_cast<T*>(CheckObject(L, idx, &ClassOf<T>(), true)));
    }
    static int Match(lua_State* L, int idx) { return Stack<T*>::Match(L, idx); }
};

template <typename T>
struct Stack<std::shared_ptr<T>> {
    using ObjectType = std::remove_cv_t<T>;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) { PushShared(L, p); }
    static std::shared_ptr<T> Check(lua_State* L, int idx) { return CheckShared<T>(L, idx); }
    static int Match(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return 1;
        ObjectBox* box = ToBox(L, idx);
        return box && box->holder == Holder::Shared && CastBox(box, &ClassOf<std::remove_cv_t<T>>()) ? 2 : 0;
    }
};

template <typename T>
struct Stack<std::unique_ptr<T>> {
    static void Push(lua_State* L, std::unique_ptr<T>&& p) { PushShared(L, std::shared_ptr<T>(std::move(p))); }
};

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static bool Check(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TBOOLEAN) return lua_toboolean(L, idx) != 0;
        if (t == LUA_TNIL || t == LUA_TNONE) return false;
        detail::ThrowExpected(L, idx, "boolean");
    }
    static int Match(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TBOOLEAN ? 2 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
    }
};

namespace detail {
inline lua_Number CheckNumber(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER || lua_isnumber(L, idx)) return lua_tonumber(L, idx);
    ThrowExpected(L, idx, "number");
}
inline int MatchNumber(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) return 2;
    return (t == LUA_TSTRING && lua_isnumber(L, idx)) ? 1 : 0;
}
}  // namespace detail

// Integers: numbers (or numeric texts) within the type's range; a fraction is
// cut toward zero as Lua 5.1 does.
template <typename I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Stack<I> {
    static void Push(lua_State* L, I v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static I Check(lua_State* L, int idx) {
        lua_Number n = lua_tonumber(L, idx);
        if (n == 0 && !lua_isnumber(L, idx)) detail::CheckNumber(L, idx);
        constexpr lua_Number lo = static_cast<lua_Number>(std::numeric_limits<I>::min());
        // max()+1 is exact as a double even where max() is not.
        constexpr lua_Number hiExclusive = static_cast<lua_Number>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
        if (!(n > lo - 1.0 && n < hiExclusive)) [[unlikely]]
            detail::ThrowIntegerRange(idx, n);
        return static_cast<I>(n);
    }
    static int Match(lua_State* L, int idx) { return detail::MatchNumber(L, idx); }
};

template <typename F>
requires std::is_floating_point_v<F>
struct Stack<F> {
    static void Push(lua_State* L, F v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static F Check(lua_State* L, int idx) {
        lua_Number n = lua_tonumber(L, idx);
        if (n == 0 && !lua_isnumber(L, idx)) detail::CheckNumber(L, idx);
        return static_cast<F>(n);
    }
    static int Match(lua_State* L, int idx) { return detail::MatchNumber(L, idx); }
};

// Enumerations cross as their numbers.
template <typename E>
requires std::is_enum_v<E>
struct Stack<E> {
    using U = std::underlying_type_t<E>;
    static void Push(lua_State* L, E v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static E Check(lua_State* L, int idx) { return static_cast<E>(Stack<U>::Check(L, idx)); }
    static int Match(lua_State* L, int idx) { return Stack<U>::Match(L, idx); }
};

namespace detail {
inline const char* CheckString(lua_State* L, int idx, size_t* len) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) return lua_tolstring(L, idx, len);
    ThrowExpected(L, idx, "string");
}
inline int MatchString(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING ? 2 : t == LUA_TNUMBER ? 1 : 0;
}
}  // namespace detail

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Check(lua_State* L, int idx) {
        size_t len = 0;
        const char* s = detail::CheckString(L, idx, &len);
        return std::string(s, len);
    }
    static int Match(lua_State* L, int idx) { return detail::MatchString(L, idx); }
};

// Views into the Lua string stay valid while the value is on the stack, that
// is for the duration of the bound call.
template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string_view Check(lua_State* L, int idx) {
        size_t len = 0;
        const char* s = detail::CheckString(L, idx, &len);
        return std::string_view(s, len);
    }
    static int Match(lua_State* L, int idx) { return detail::MatchString(L, idx); }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static const char* Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        size_t len = 0;
        return detail::CheckString(L, idx, &len);
    }
    static int Match(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 1 : detail::MatchString(L, idx); }
};

template <size_t N>
struct Stack<char[N]> {
    static void Push(lua_State* L, const char (&v)[N]) { lua_pushstring(L, v); }
};

template <typename T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return std::optional<T>(Stack<T>::Check(L, idx));
    }
    static int Match(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 2 : Stack<T>::Match(L, idx); }
};

namespace detail {
inline int AbsIndex(lua_State* L, int idx) {
    return (idx > 0 || idx <= LUA_REGISTRYINDEX) ? idx : lua_gettop(L) + idx + 1;
}
// Runs f on the element at the top of the stack, naming the element in errors.
template <typename F>
decltype(auto) CheckElement([[maybe_unused]] lua_State* L, int tableIdx, const std::string& where, F&& f) {
    try {
        return f();
    } catch (const ArgError& e) {
        throw ArgError(tableIdx, std::string(e.what()) + " in " + where);
    }
}
}  // namespace detail

// Arrays: tables indexed from 1; nil reads as an empty array.
template <typename T, typename A>
struct Stack<std::vector<T, A>> {
    static void Push(lua_State* L, const std::vector<T, A>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        int i = 1;
        for (const auto& e : v) {
            Stack<T>::Push(L, e);
            lua_rawseti(L, -2, i++);
        }
    }
    static std::vector<T, A> Check(lua_State* L, int idx) {
        idx = detail::AbsIndex(L, idx);
        std::vector<T, A> out;
        if (lua_isnoneornil(L, idx)) return out;
        if (!lua_istable(L, idx)) throw ArgError(idx, "table expected, got " + TypeNameAt(L, idx));
        const int n = static_cast<int>(lua_objlen(L, idx));
        luaL_checkstack(L, 2, "array conversion");
        out.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            const int top = lua_gettop(L);
            out.push_back(detail::CheckElement(L, idx, "element " + std::to_string(i),
                                               [&]() -> T { return Stack<T>::Check(L, top); }));
            lua_pop(L, 1);
        }
        return out;
    }
    static int Match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};

namespace detail {
template <typename MapT>
struct MapStack {
    using K = typename MapT::key_type;
    using V = typename MapT::mapped_type;
    static void Push(lua_State* L, const MapT& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<K>::Push(L, k);
            Stack<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static MapT Check(lua_State* L, int idx) {
        idx = AbsIndex(L, idx);
        MapT out;
        if (lua_isnoneornil(L, idx)) return out;
        if (!lua_istable(L, idx)) throw ArgError(idx, "table expected, got " + TypeNameAt(L, idx));
        luaL_checkstack(L, 4, "table conversion");
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            // Copies so a number key is never turned into a text in place,
            // which would break lua_next.
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            const int top = lua_gettop(L);
            K k = CheckElement(L, idx, "a key", [&]() -> K { return Stack<K>::Check(L, top - 1); });
            V v = CheckElement(L, idx, "a value", [&]() -> V { return Stack<V>::Check(L, top); });
            out.emplace(std::move(k), std::move(v));
            lua_pop(L, 3);
        }
        return out;
    }
    static int Match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};
}  // namespace detail

template <typename K, typename V, typename C, typename A>
struct Stack<std::map<K, V, C, A>> : detail::MapStack<std::map<K, V, C, A>> {};
template <typename K, typename V, typename H, typename E, typename A>
struct Stack<std::unordered_map<K, V, H, E, A>> : detail::MapStack<std::unordered_map<K, V, H, E, A>> {};

// Pushes v with its conversion; a function's result. Returns the number of
// Lua values pushed (tuples give several results).
template <typename R>
int PushResult(lua_State* L, R&& v);

namespace detail {
template <typename T>
struct IsTuple : std::false_type {};
template <typename... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};

// Whether Stack<D> is the userdata conversion (checks as D&).
template <typename D, typename = void>
struct ChecksAsRef : std::false_type {};
template <typename D>
struct ChecksAsRef<D, std::enable_if_t<std::is_same_v<decltype(Stack<D>::Check(std::declval<lua_State*>(), 0)), D&>>>
    : std::true_type {};
}  // namespace detail

template <typename R>
int PushResult(lua_State* L, R&& v) {
    using D = Decay<R>;
    if constexpr (detail::IsTuple<D>::value) {
        return std::apply(
            [L](auto&&... e) {
                (PushResult(L, std::forward<decltype(e)>(e)), ...);
                return static_cast<int>(sizeof...(e));
            },
            std::forward<R>(v));
    } else if constexpr (std::is_lvalue_reference_v<R> && !std::is_const_v<std::remove_reference_t<R>> &&
                         std::is_class_v<D> && !kIsEngineClass<D>) {
        if constexpr (detail::ChecksAsRef<D>::value && !std::is_copy_constructible_v<D>) {
            // A mutable reference to an object that cannot be copied is the
            // object itself (a singleton): pushed without ownership. Copyable
            // ones are copied, so nothing in Lua aliases C++ storage.
            PushBorrowed(L, const_cast<D*>(&v), &ClassOf<D>());
        } else {
            Stack<D>::Push(L, v);
        }
        return 1;
    } else {
        Stack<D>::Push(L, std::forward<R>(v));
        return 1;
    }
}

// Shorthands for code that builds Lua values by hand.
template <typename T>
void Push(lua_State* L, T&& v) {
    Stack<Decay<T>>::Push(L, std::forward<T>(v));
}
template <typename T>
decltype(auto) Check(lua_State* L, int idx) {
    return Stack<Decay<T>>::Check(L, idx);
}

}  // namespace script
