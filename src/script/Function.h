#pragma once
// Bound C++ functions: every exported function, method and constructor is a
// C closure over one trampoline. The trampoline picks the overload (by
// argument count, then by the kinds of the arguments), converts arguments
// through script::Stack, calls and pushes the results. It and every other
// entry from Lua into bound C++ code (property accessors, raw functions, the
// script loader) run inside detail::Guarded, the one place where a C++
// exception becomes a Lua error.

#include "script/CxxObject.h"
#include "script/LuaRef.h"
#include "script/Stack.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace script {

// ---- signatures ----

template <typename... A>
struct TypeList {
    static constexpr size_t size = sizeof...(A);
};

template <typename F>
struct MemFnTraits;
#define SCRIPT_MEMFN_TRAITS(QUAL)                    \
    template <typename R, typename C, typename... A> \
    struct MemFnTraits<R (C::*)(A...) QUAL> {        \
        using Ret = R;                               \
        using Class = C;                             \
        using Args = TypeList<A...>;                 \
    };
SCRIPT_MEMFN_TRAITS()
SCRIPT_MEMFN_TRAITS(const)
SCRIPT_MEMFN_TRAITS(noexcept)
SCRIPT_MEMFN_TRAITS(const noexcept)
SCRIPT_MEMFN_TRAITS(&)
SCRIPT_MEMFN_TRAITS(const&)
#undef SCRIPT_MEMFN_TRAITS

// The view of a free callable (function pointer, lambda, functor).
template <typename F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <typename R, typename... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = TypeList<A...>;
};
template <typename R, typename... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {};

template <typename L>
struct Head;
template <typename H, typename... T>
struct Head<TypeList<H, T...>> {
    using Type = H;
    using Rest = TypeList<T...>;
};

// Trailing default arguments: .Method("Play", &X::Play, script::Defaults(1.0f, false))
template <typename... D>
struct DefaultArgs {
    std::tuple<D...> values;
    static constexpr size_t size = sizeof...(D);
};
template <typename... D>
DefaultArgs<std::decay_t<D>...> Defaults(D&&... d) {
    return {std::tuple<std::decay_t<D>...>(std::forward<D>(d)...)};
}
using NoDefaults = DefaultArgs<>;

// ---- the callable descriptor ----

class Callable {
public:
    virtual ~Callable() = default;
    // The Lua kind of each parameter, for the script API reference
    // ("number", "string", "boolean", "function", "table", "any", "value";
    // a trailing "?" when nil is accepted).
    std::vector<std::string> argKinds;
    // Per parameter, the exported class it takes (null for a plain kind),
    // and what a call returns ("" for nothing), for the same reference.
    std::vector<const ClassInfo*> argClasses;
    std::string resultKind;
    const ClassInfo* resultClass = nullptr;
    // base: stack index of the first parameter (self, when any, is base - 1).
    virtual int Call(lua_State* L, int base) const = 0;
    // Sum of the argument matches, or -1 when the arguments do not fit.
    virtual int Score(lua_State* L, int base, int nargs) const = 0;
    int minArgs = 0;
    int maxArgs = 0;
    // A C function calling a set whose one overload is of this callable's
    // type directly (no overload choice, no virtual call); null when the type
    // has none. Each type's own, so it also names the type (see
    // DirectTrampoline).
    lua_CFunction direct = nullptr;
};

namespace detail {
// How a failed call is named in its Lua error, "<name>: <message>". An
// ArgError for stack index `self` reads "bad self (...)", one for `value`
// "bad value (...)", any other "bad argument #n (...)" counted from `first`
// (or "bad value" when first is 0: property accessors have no arguments).
struct CallSite {
    const char* name = "?";
    int first = 0;
    int self = 0;            // 0: no self
    int value = 0;           // 0: no new value
    bool colonHint = false;  // "call methods with ':'" after a bad self
};
}  // namespace detail

struct OverloadSet {
    std::string name;  // "CByteBuffer.ReadInt", for messages
    const ClassInfo* owner = nullptr;
    int base = 1;  // 1 static, 2 methods (self at 1) and __call
    bool method = false;
    std::vector<std::shared_ptr<const Callable>> overloads;
    const Callable* single = nullptr;  // the only overload, when there is one
    detail::CallSite site;             // set once the set is in its userdata
    // The C function of the set's closure: Trampoline, or the single
    // overload's direct trampoline. Kept when the set later grows.
    lua_CFunction entry = nullptr;
};

template <>
inline constexpr CxxKind kCxxKind<OverloadSet>{"function descriptor"};

// The C function behind every bound closure (upvalue 1: the OverloadSet),
// unless its one overload has a direct trampoline.
int Trampoline(lua_State* L);

namespace detail {

// An error text built inside a catch handler: fixed storage, nothing
// allocated, nothing to destroy when the Lua error later unwinds past it. A
// text too long for it is cut at a character boundary and ends in "...".
class ErrorText {
public:
    void Reset() noexcept;
    void Add(const char* s) noexcept;
    void Add(const char* s, size_t n) noexcept;
    void AddNumber(int v) noexcept;
    const char* Data() const noexcept { return m_text; }
    size_t Size() const noexcept { return m_size; }

    static constexpr size_t kCapacity = 1024;

private:
    // Left uninitialised: the hot path never touches it (Reset first).
    char m_text[kCapacity];
    size_t m_size;
    bool m_cut;
};
static_assert(std::is_trivially_destructible_v<ErrorText>);

// Writes the error of a caught exception as the site names it (see CallSite).
void DescribeError(ErrorText& text, const CallSite& site, const std::exception& e) noexcept;
// Pushes the text and raises it as a Lua error.
[[noreturn]] void RaiseErrorText(lua_State* L, const ErrorText& text);

// The one place where C++ exceptions turn into Lua errors; every entry from
// Lua into bound C++ code runs inside it. Returns what body() returns. When
// body throws a std::exception, the handler only copies the text into a
// fixed buffer; the Lua error is raised after the handler, when the exception
// and every C++ object of the call are gone. Lua errors raised inside body
// pass through untouched. body and the callers' frames must hold nothing
// with a destructor.
// The lowest frame address at which a call from Lua into bound C++ code may
// still start on this thread: the thread's stack bottom plus a reserve for the
// interpreter and the error path. Scripts that recurse through bound code
// (an export calling back into Lua, which calls it again) meet a Lua error
// here instead of overflowing the C stack.
uintptr_t StackFloor() noexcept;
[[noreturn]] void RaiseStackExhausted(lua_State* L, const CallSite& site);

template <typename Body>
[[gnu::always_inline]] inline int Guarded(lua_State* L, const CallSite& site, const Body& body) {
    static thread_local const uintptr_t floor = StackFloor();
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < floor) [[unlikely]]
        RaiseStackExhausted(L, site);
    ErrorText text;
    try {
        return body();
    } catch (const std::exception& e) {
        DescribeError(text, site, e);
    }
    RaiseErrorText(L, text);
}

}  // namespace detail

namespace detail {
// What Trampoline does inside its guard: the overload choice and the call.
int CallOverloads(lua_State* L, const OverloadSet& set);
}  // namespace detail

namespace detail {
// Descriptors live on the C++ heap, their userdata holding only the header
// (see PushOverloadSet). Every descriptor made or destroyed moves this on, so
// a remembered check of one (DescriptorSeen) holds while it has not moved.
inline std::atomic<uint64_t> g_descriptorEpoch{1};
struct DescriptorSeen {
    const void* payload = nullptr;  // the upvalue's userdata, compared, never read
    OverloadSet* set = nullptr;
    uint64_t epoch = 0;
};
// The descriptors this thread's direct trampolines checked last, by the
// address of their userdata (one slot per address; a clash only costs a check).
inline constexpr size_t kDescriptorsSeen = 256;
inline DescriptorSeen& SeenSlot(const void* payload) {
    static thread_local DescriptorSeen seen[kDescriptorsSeen];
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(payload)) * 0x9E3779B97F4A7C15ull;
    return seen[h >> 56];
}
static_assert(kDescriptorsSeen == 256, "SeenSlot takes the hash's top 8 bits");
}  // namespace detail

// The closure of a set whose one overload is a C: the call is C's own, inline.
// The upvalue is checked as Trampoline checks it, unless it is a userdata this
// thread found to be a live descriptor before: that one is still the same
// live descriptor, or it lost its finaliser to the debug library and its set
// was never freed (a script can only ever reach a live set). A set that is
// not (or no longer) a single C, because it grew or a script planted another
// set's descriptor, goes the general way.
template <typename C>
int DirectTrampoline(lua_State* L) {
    const void* payload = lua_touserdata(L, lua_upvalueindex(1));
    const uint64_t epoch = detail::g_descriptorEpoch.load(std::memory_order_relaxed);
    detail::DescriptorSeen& seen = detail::SeenSlot(payload);
    OverloadSet* set = seen.set;
    if (payload != seen.payload || epoch != seen.epoch) [[unlikely]] {
        set = UpvalueCxx<OverloadSet>(L, 1);
        seen = {payload, set, epoch};
    }
    return detail::Guarded(L, set->site, [L, set] {
        const Callable* c = set->single;
        // Only a C sets this trampoline as its own (C's constructor).
        if (c && c->direct == &DirectTrampoline<C>) [[likely]]
            return static_cast<const C*>(c)->Invoke(L, set->base);
        return detail::CallOverloads(L, *set);
    });
}

// Pushes a closure over a new overload set holding `c`.
void PushOverloadSet(lua_State* L, OverloadSet set);
// The overload set of the value at idx when it is one of our closures.
OverloadSet* ToOverloadSet(lua_State* L, int idx);

namespace detail {

void* CheckSelfSlowImpl(lua_State* L, int idx, const ClassInfo* cls);

template <typename T>
inline T* CheckSelf(lua_State* L, int idx, const ClassInfo* cls) {
    ObjectBox* box = ToBox(L, idx);
    if (box && box->cls == cls && box->Alive()) [[likely]]
        return static_cast<T*>(box->ptr);
    return static_cast<T*>(CheckSelfSlowImpl(L, idx, cls));
}
template <typename T>
inline T* CheckSelf(lua_State* L, int idx) {
    return CheckSelf<T>(L, idx, &ClassOf<T>());
}

template <typename R, typename... P, typename Fn, size_t... I>
inline int InvokeImpl(lua_State* L, [[maybe_unused]] int base, Fn& fn, TypeList<P...>, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        fn(Stack<Decay<P>>::Check(L, base + static_cast<int>(I))...);
        return 0;
    } else {
        return PushResult<R>(L, fn(Stack<Decay<P>>::Check(L, base + static_cast<int>(I))...));
    }
}

template <typename R, typename... P, typename Fn>
inline int Invoke(lua_State* L, int base, Fn& fn, TypeList<P...> l) {
    return InvokeImpl<R>(L, base, fn, l, std::index_sequence_for<P...>{});
}

template <typename... P, size_t... I>
inline int ScoreImpl([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, [[maybe_unused]] int nargs,
                     TypeList<P...>, std::index_sequence<I...>) {
    int total = 0;
    bool ok = true;
    ((static_cast<int>(I) < nargs
          ? [&] {
                int s = Stack<Decay<P>>::Match(L, base + static_cast<int>(I));
                if (s <= 0) ok = false;
                total += s;
            }()
          : void()),
     ...);
    return ok ? total : -1;
}

// Pushes the defaults for the missing trailing parameters.
template <size_t N, typename Def, size_t... J>
inline void PushDefaults([[maybe_unused]] lua_State* L, [[maybe_unused]] int nargs, [[maybe_unused]] const Def& d,
                         std::index_sequence<J...>) {
    constexpr int first = static_cast<int>(N - Def::size);
    ((first + static_cast<int>(J) >= nargs ? (void)PushResult(L, std::get<J>(d.values)) : void()), ...);
}

}  // namespace detail

namespace detail {
template <typename T>
struct IsOptionalArg : std::false_type {};
template <typename T>
struct IsOptionalArg<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVectorArg : std::false_type {};
template <typename T, typename A>
struct IsVectorArg<std::vector<T, A>> : std::true_type {};

template <typename T>
std::string KindName() {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_void_v<U>) {
        return "";
    } else if constexpr (requires { Stack<U>::kKind; }) {
        return Stack<U>::kKind;
    } else if constexpr (IsOptionalArg<U>::value) {
        return KindName<typename U::value_type>() + "?";
    } else if constexpr (std::is_same_v<U, bool>) {
        return "boolean";
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
        return "number";
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                         std::is_same_v<U, const char*>) {
        return "string";
    } else if constexpr (std::is_same_v<U, LuaFunction>) {
        return "function";
    } else if constexpr (std::is_same_v<U, LuaTable> || IsVectorArg<U>::value) {
        return "table";
    } else if constexpr (std::is_same_v<U, LuaRef>) {
        return "value";
    } else {
        return "value";
    }
}

// The exported class a parameter or result of type T carries, or null.
template <typename T>
const ClassInfo* KindClass() {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_void_v<U> || std::is_arithmetic_v<U> || std::is_enum_v<U>) {
        return nullptr;
    } else if constexpr (IsOptionalArg<U>::value) {
        return KindClass<typename U::value_type>();
    } else if constexpr (requires { typename Stack<U>::ObjectType; }) {
        return &ClassOf<typename Stack<U>::ObjectType>();
    } else {
        return nullptr;
    }
}

// Fills the reference's view of a callable with parameters P... returning R.
template <typename R, typename... P>
void DescribeCallable(Callable& c) {
    c.argKinds = {KindName<P>()...};
    c.argClasses = {KindClass<P>()...};
    c.resultKind = KindName<R>();
    c.resultClass = KindClass<R>();
}
}  // namespace detail

// A free callable (or static member) with Lua-visible parameters P...
template <typename F, typename R, typename Params, typename Def>
class FreeCallable;

template <typename F, typename R, typename... P, typename Def>
class FreeCallable<F, R, TypeList<P...>, Def> final : public Callable {
public:
    FreeCallable(F f, Def d) : m_f(std::move(f)), m_defaults(std::move(d)) {
        detail::DescribeCallable<R, P...>(*this);
        maxArgs = static_cast<int>(sizeof...(P));
        minArgs = maxArgs - static_cast<int>(Def::size);
        direct = &DirectTrampoline<FreeCallable>;
    }
    int Call(lua_State* L, int base) const override { return Invoke(L, base); }
    [[gnu::always_inline]] int Invoke(lua_State* L, int base) const {
        if constexpr (Def::size > 0) FillDefaults(L, base);
        auto call = [this](auto&&... a) -> R { return std::invoke(m_f, std::forward<decltype(a)>(a)...); };
        return detail::Invoke<R>(L, base, call, TypeList<P...>{});
    }
    int Score(lua_State* L, int base, int nargs) const override {
        if (nargs < minArgs || nargs > maxArgs) return -1;
        return detail::ScoreImpl(L, base, nargs, TypeList<P...>{}, std::index_sequence_for<P...>{});
    }

private:
    void FillDefaults(lua_State* L, int base) const {
        const int nargs = lua_gettop(L) - base + 1;
        if (nargs < maxArgs && nargs >= minArgs) {
            luaL_checkstack(L, maxArgs, "default arguments");
            detail::PushDefaults<sizeof...(P)>(L, nargs, m_defaults, std::make_index_sequence<Def::size>{});
        }
    }
    F m_f;
    Def m_defaults;
};

// A method: self (a T) at base - 1, then parameters P...; F is a member
// function pointer of T or a base, or a callable taking the self first.
template <typename T, typename F, typename R, typename Params, typename Def, bool SelfFirst>
class MethodCallable;

template <typename T, typename F, typename R, typename... P, typename Def, bool SelfFirst>
class MethodCallable<T, F, R, TypeList<P...>, Def, SelfFirst> final : public Callable {
public:
    MethodCallable(F f, Def d) : m_f(std::move(f)), m_defaults(std::move(d)), m_cls(&ClassOf<T>()) {
        detail::DescribeCallable<R, P...>(*this);
        maxArgs = static_cast<int>(sizeof...(P));
        minArgs = maxArgs - static_cast<int>(Def::size);
        direct = &DirectTrampoline<MethodCallable>;
    }
    int Call(lua_State* L, int base) const override { return Invoke(L, base); }
    [[gnu::always_inline]] int Invoke(lua_State* L, int base) const {
        T* self = detail::CheckSelf<T>(L, base - 1, m_cls);
        if constexpr (Def::size > 0) {
            const int nargs = lua_gettop(L) - base + 1;
            if (nargs < maxArgs && nargs >= minArgs) {
                luaL_checkstack(L, maxArgs, "default arguments");
                detail::PushDefaults<sizeof...(P)>(L, nargs, m_defaults, std::make_index_sequence<Def::size>{});
            }
        }
        auto call = [this, self](auto&&... a) -> R {
            if constexpr (SelfFirst) {
                using S = typename Head<typename FnTraits<F>::Args>::Type;
                if constexpr (std::is_pointer_v<std::remove_reference_t<S>>) {
                    return std::invoke(m_f, self, std::forward<decltype(a)>(a)...);
                } else {
                    return std::invoke(m_f, *self, std::forward<decltype(a)>(a)...);
                }
            } else {
                return std::invoke(m_f, self, std::forward<decltype(a)>(a)...);
            }
        };
        return detail::Invoke<R>(L, base, call, TypeList<P...>{});
    }
    int Score(lua_State* L, int base, int nargs) const override {
        if (nargs < minArgs || nargs > maxArgs) return -1;
        return detail::ScoreImpl(L, base, nargs, TypeList<P...>{}, std::index_sequence_for<P...>{});
    }

private:
    F m_f;
    Def m_defaults;
    const ClassInfo* m_cls;
};

// Builds the callable for a free function or lambda.
template <typename F, typename Def = NoDefaults>
std::shared_ptr<const Callable> MakeFree(F f, Def d = {}) {
    using Tr = FnTraits<std::decay_t<F>>;
    return std::make_shared<FreeCallable<std::decay_t<F>, typename Tr::Ret, typename Tr::Args, Def>>(std::move(f),
                                                                                                     std::move(d));
}

// Builds the callable for a method of T.
template <typename T, typename F, typename Def = NoDefaults>
std::shared_ptr<const Callable> MakeMethod(F f, Def d = {}) {
    using DF = std::decay_t<F>;
    if constexpr (std::is_member_function_pointer_v<DF>) {
        using Tr = MemFnTraits<DF>;
        static_assert(std::is_base_of_v<typename Tr::Class, T>, "method of another class");
        return std::make_shared<MethodCallable<T, DF, typename Tr::Ret, typename Tr::Args, Def, false>>(std::move(f),
                                                                                                        std::move(d));
    } else {
        using Tr = FnTraits<DF>;
        using Rest = typename Head<typename Tr::Args>::Rest;
        return std::make_shared<MethodCallable<T, DF, typename Tr::Ret, Rest, Def, true>>(std::move(f), std::move(d));
    }
}

// Pushes a closure calling f (a free callable).
template <typename F>
void PushFunction(lua_State* L, const std::string& name, F f) {
    OverloadSet set;
    set.name = name;
    set.overloads.push_back(MakeFree(std::move(f)));
    PushOverloadSet(L, std::move(set));
}

// ---- std::function ----

namespace detail {
template <typename R, typename... A>
std::function<R(A...)> WrapLuaFunction(LuaRef ref) {
    return [ref = std::move(ref)](A... args) -> R {
        if constexpr (std::is_void_v<R>) {
            ref.Call(args...);
        } else {
            std::optional<Decay<R>> r = ref.template CallResult<Decay<R>>(args...);
            return r ? R(std::move(*r)) : R{};
        }
    };
}
}  // namespace detail

// A Lua function becomes a std::function calling it (script errors go to the
// error hook; a call after the state closed is refused with a warning); nil
// becomes an empty function. A std::function pushed to Lua is a callable.
template <typename R, typename... A>
struct Stack<std::function<R(A...)>> {
    static constexpr const char* kKind = "function";
    static void Push(lua_State* L, const std::function<R(A...)>& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        PushFunction(L, "function", f);
    }
    static std::function<R(A...)> Check(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TNIL || t == LUA_TNONE) return {};
        if (t != LUA_TFUNCTION && !luaL_getmetafield(L, idx, "__call")) {
            throw ArgError(idx, "function expected, got " + TypeNameAt(L, idx));
        }
        if (t != LUA_TFUNCTION) lua_pop(L, 1);
        return detail::WrapLuaFunction<R, A...>(LuaRef(L, idx));
    }
    static int Match(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TFUNCTION ? 2 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
    }
};

}  // namespace script
