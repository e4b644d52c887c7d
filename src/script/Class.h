#pragma once
// Registration of one exported class, one line per member:
//
//   script::Class<CByteBuffer>(L, "CByteBuffer")
//       .Constructor<>().Constructor<int32_t>()
//       .Method("ReadInt", &CByteBuffer::ReadInt)
//       .Method("Write", &CByteBuffer::WriteInt)        // same name again: an overload
//       .Method("WriteString", &CByteBuffer::WriteString, script::Defaults(true))
//       .Property("Length", &CByteBuffer::GetLength)     // read-only
//       .Property("Pos", &CByteBuffer::GetPos, &CByteBuffer::SetPos)
//       .WriteOnlyProperty("Mark", &CByteBuffer::SetMark)
//       .Field("m_tag", &CByteBuffer::m_tag).ReadOnlyField("m_id", &CByteBuffer::m_id)
//       .StaticMethod("Create", &CByteBuffer::Create)
//       .StaticField("POOL_SIZE", &CByteBufferPool::POOL_SIZE)
//       .StaticProperty("Count", &CByteBuffer::GetCount)
//       .Constant("MAX", 65535);
//   script::Class<CDataPackage>(L, "CDataPackage").Base<CByteBuffer>() ...
//   script::Class<CMonUIManager::TEventData>(L, "CMonUIManager.TEventData") ...
//
// Script side: the class is a global table under its (dotted) name; static
// members with a dot (CByteBuffer.Create()), instance members with a colon
// (buf:ReadInt()), properties and fields as buf.Length; constructors are
// CByteBuffer(...) and CByteBuffer.New(...). Overloads are chosen by the
// argument count, then by the kinds of the arguments; a method of a derived
// class hides the base's methods of that name (as in C++). Bases must be
// registered first. Lambdas work everywhere a member pointer does (methods
// take the object first: [](CByteBuffer& b, int n) { ... }).
//
// Script-constructed objects are held as values (trivially copyable types
// such as vectors), as engine::Ref (engine objects) or as std::shared_ptr
// (everything else), so C++ may keep them with a shared_ptr parameter.

#include "script/Function.h"
#include "script/StackGuard.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace script {

// A property's getter or setter, stored in the class's property table (the
// accessor lives in that table's userdata). Reached through plain function
// pointers rather than virtual calls: a property read is one of the hottest
// paths from scripts.
class Accessor {
public:
    virtual ~Accessor() = default;
    // Instance: object at 1; static: class table at 1. Pushes the value.
    int Get(lua_State* L) const { return m_get(L, this); }
    // The new value at 3.
    void Set(lua_State* L) const { m_set(L, this); }
    // Instance accessors, with the object already checked and cast to owner.
    int GetFrom(lua_State* L, void* self) const { return m_getFrom(L, this, self); }
    void SetFrom(lua_State* L, void* self) const { m_setFrom(L, this, self); }
    std::string name;
    bool readable = false;
    bool writable = false;
    // Instance accessors: the class whose objects they read; null for static ones.
    const ClassInfo* owner = nullptr;

protected:
    using GetFn = int (*)(lua_State* L, const Accessor* self);
    using SetFn = void (*)(lua_State* L, const Accessor* self);
    using GetFromFn = int (*)(lua_State* L, const Accessor* self, void* object);
    using SetFromFn = void (*)(lua_State* L, const Accessor* self, void* object);
    Accessor(GetFn get, SetFn set, GetFromFn getFrom = nullptr, SetFromFn setFrom = nullptr)
        : m_get(get), m_set(set), m_getFrom(getFrom), m_setFrom(setFrom) {}

private:
    GetFn m_get;
    SetFn m_set;
    GetFromFn m_getFrom;
    SetFromFn m_setFrom;
};

template <>
inline constexpr CxxKind kCxxKind<Accessor>{"property accessor"};

namespace detail {

// Tables of one class in one state, found through its metatable. `members`
// holds the methods (functions) and the property accessors (userdata).
struct ClassTables {
    int mt = 0, members = 0, table = 0, staticMt = 0, staticProps = 0;
};

// Makes (or finds) the metatable and class table of cls under `name` and
// leaves the five tables on the stack (see ClassTables).
void OpenClass(lua_State* L, const ClassInfo* cls, std::string_view name, ClassTables* out);
// The __index and __newindex of objects of a class with properties.
struct IndexFunctions {
    lua_CFunction index;
    lua_CFunction newIndex;
};
// Points __index at the member table, or at the property-aware functions
// when the class has properties.
void RefreshIndex(lua_State* L, const ClassTables& t, const IndexFunctions& fns);
// Files the class's property accessors in cls->properties for this state,
// replacing what an earlier registration filed (see PropertyIndex).
void IndexProperties(lua_State* L, const ClassTables& t, ClassInfo* cls);
// Adds callable c under name to `table` (instance methods, static methods or
// the metatable), as an overload when a closure of the same owner exists.
void AddCallable(lua_State* L, int table, const char* key, const std::string& fullName, const ClassInfo* owner,
                 int base, bool method, std::shared_ptr<const Callable> c);
// Stores a new accessor X(args...) named fullName under key in propsTable.
template <typename X, typename... A>
void AddAccessor(lua_State* L, int propsTable, const char* key, std::string fullName, A&&... args) {
    lua_pushstring(L, key);
    X* a = NewCxxAs<Accessor, X>(L, std::forward<A>(args)...);
    a->name = std::move(fullName);
    lua_rawset(L, propsTable);
}
// Copies members of the base's tables that the class does not have.
void InheritFrom(lua_State* L, const ClassTables& t, const ClassInfo* base, const IndexFunctions& fns);
// Pushes a closure that runs a raw lua_CFunction inside the trampoline's
// exception boundary, so its C++ exceptions read "<fullName>: message" too.
// method: self at 1, its arguments from 2.
void PushRawFunction(lua_State* L, const std::string& fullName, lua_CFunction f, bool method);

template <typename M>
struct MemObjTraits;
template <typename M, typename C>
struct MemObjTraits<M C::*> {
    using Member = M;
    using Class = C;
};

template <typename T, typename G>
int GetFromSelf(lua_State* L, const G& g, T* self) {
    using DG = std::decay_t<G>;
    if constexpr (std::is_member_function_pointer_v<DG>) {
        using R = typename MemFnTraits<DG>::Ret;
        return PushResult<R>(L, (self->*g)());
    } else if constexpr (std::is_member_object_pointer_v<DG>) {
        using M = typename MemObjTraits<DG>::Member;
        return PushResult<const M&>(L, self->*g);
    } else {
        using Tr = FnTraits<DG>;
        using S = typename Head<typename Tr::Args>::Type;
        if constexpr (std::is_pointer_v<std::remove_reference_t<S>>) {
            return PushResult<typename Tr::Ret>(L, g(self));
        } else {
            return PushResult<typename Tr::Ret>(L, g(*self));
        }
    }
}

template <typename T, typename G>
int GetWith(lua_State* L, const G& g, const ClassInfo* cls) {
    return GetFromSelf<T>(L, g, CheckSelf<T>(L, 1, cls));
}

template <typename T, typename S>
void SetFromSelf(lua_State* L, const S& s, T* self) {
    using DS = std::decay_t<S>;
    if constexpr (std::is_member_function_pointer_v<DS>) {
        using V = typename Head<typename MemFnTraits<DS>::Args>::Type;
        (self->*s)(Stack<Decay<V>>::Check(L, 3));
    } else if constexpr (std::is_member_object_pointer_v<DS>) {
        using M = typename MemObjTraits<DS>::Member;
        self->*s = Stack<Decay<M>>::Check(L, 3);
    } else {
        using Args = typename FnTraits<DS>::Args;
        using SelfT = typename Head<Args>::Type;
        using V = typename Head<typename Head<Args>::Rest>::Type;
        if constexpr (std::is_pointer_v<std::remove_reference_t<SelfT>>) {
            s(self, Stack<Decay<V>>::Check(L, 3));
        } else {
            s(*self, Stack<Decay<V>>::Check(L, 3));
        }
    }
}

template <typename T, typename S>
void SetWith(lua_State* L, const S& s, const ClassInfo* cls) {
    SetFromSelf<T>(L, s, CheckSelf<T>(L, 1, cls));
}

struct NoAccess {};

template <typename T, typename G, typename S>
class PropertyAccessor final : public Accessor {
public:
    PropertyAccessor(G g, S s)
        : Accessor(&GetThis, &SetThis, &GetFromThis, &SetFromThis),
          m_getter(std::move(g)),
          m_setter(std::move(s)),
          m_cls(&ClassOf<T>()) {
        readable = !std::is_same_v<G, NoAccess>;
        writable = !std::is_same_v<S, NoAccess>;
        owner = m_cls;
    }

private:
    static int GetThis(lua_State* L, const Accessor* a) {
        const auto* self = static_cast<const PropertyAccessor*>(a);
        if constexpr (std::is_same_v<G, NoAccess>) {
            throw Error("write-only");
        } else {
            return GetWith<T>(L, self->m_getter, self->m_cls);
        }
    }
    static void SetThis(lua_State* L, const Accessor* a) {
        const auto* self = static_cast<const PropertyAccessor*>(a);
        if constexpr (std::is_same_v<S, NoAccess>) {
            throw Error("read-only");
        } else {
            SetWith<T>(L, self->m_setter, self->m_cls);
        }
    }
    static int GetFromThis(lua_State* L, const Accessor* a, [[maybe_unused]] void* object) {
        const auto* self = static_cast<const PropertyAccessor*>(a);
        if constexpr (std::is_same_v<G, NoAccess>) {
            throw Error("write-only");
        } else {
            return GetFromSelf<T>(L, self->m_getter, static_cast<T*>(object));
        }
    }
    static void SetFromThis(lua_State* L, const Accessor* a, [[maybe_unused]] void* object) {
        const auto* self = static_cast<const PropertyAccessor*>(a);
        if constexpr (std::is_same_v<S, NoAccess>) {
            throw Error("read-only");
        } else {
            SetFromSelf<T>(L, self->m_setter, static_cast<T*>(object));
        }
    }

    G m_getter;
    S m_setter;
    const ClassInfo* m_cls;
};

// The general road of an object's __index and __newindex (environment: the
// members; upvalue 1: the class name): every member kind, every error text.
int InstanceIndex(lua_State* L);
int InstanceNewIndex(lua_State* L);

// Instance accessors: self at 1, a new value at 3.
inline CallSite InstanceSite(const Accessor* a) {
    CallSite site;
    site.name = a->name.c_str();
    site.self = 1;
    site.value = 3;
    return site;
}

// The accessor filed for the key at 2 when the value at 1 is a live object
// of exactly cls (what the interpreter passes to cls's own metamethods), with
// *self the object cast for it. Null, having pushed nothing, for anything
// else: the general road then answers with its texts.
inline const Accessor* FastAccessor(lua_State* L, const ClassInfo* cls, void** self) {
    const auto* hdr = static_cast<const CxxHeader*>(cls->properties.Find(lua_topointer(L, 2)));
    if (!hdr || !hdr->obj) return nullptr;  // not a property, or finalised
    ObjectBox* box = ToBox(L, 1);
    if (!box || box->cls != cls || !box->Alive()) return nullptr;
    const auto* a = static_cast<const Accessor*>(hdr->obj);
    *self = a->owner == cls ? box->ptr : CastBox(box, a->owner);
    return *self ? a : nullptr;
}

// __index and __newindex of T's objects: a property found by its key goes
// straight to its accessor; anything else takes the general road.
template <typename T>
int InstanceIndexOf(lua_State* L) {
    void* self = nullptr;
    const Accessor* a = FastAccessor(L, &ClassOf<T>(), &self);
    if (a && a->readable) [[likely]]
        return Guarded(L, InstanceSite(a), [L, a, self] { return a->GetFrom(L, self); });
    return InstanceIndex(L);
}
template <typename T>
int InstanceNewIndexOf(lua_State* L) {
    void* self = nullptr;
    const Accessor* a = FastAccessor(L, &ClassOf<T>(), &self);
    if (a && a->writable) [[likely]]
        return Guarded(L, InstanceSite(a), [L, a, self] {
            a->SetFrom(L, self);
            return 0;
        });
    return InstanceNewIndex(L);
}
template <typename T>
inline constexpr IndexFunctions kIndexFunctions{&InstanceIndexOf<T>, &InstanceNewIndexOf<T>};

// Static properties: getters are R() callables or a pointer to a variable.
template <typename G>
int StaticGetWith(lua_State* L, const G& g) {
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
        return PushResult<const std::remove_pointer_t<G>&>(L, *g);
    } else {
        using Tr = FnTraits<std::decay_t<G>>;
        return PushResult<typename Tr::Ret>(L, g());
    }
}
template <typename S>
void StaticSetWith(lua_State* L, const S& s) {
    if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
        *s = Stack<Decay<std::remove_pointer_t<S>>>::Check(L, 3);
    } else {
        using V = typename Head<typename FnTraits<std::decay_t<S>>::Args>::Type;
        s(Stack<Decay<V>>::Check(L, 3));
    }
}

template <typename G, typename S>
class StaticAccessor final : public Accessor {
public:
    StaticAccessor(G g, S s) : Accessor(&GetThis, &SetThis), m_getter(std::move(g)), m_setter(std::move(s)) {
        readable = !std::is_same_v<G, NoAccess>;
        writable = !std::is_same_v<S, NoAccess>;
    }

private:
    static int GetThis(lua_State* L, const Accessor* a) {
        const auto* self = static_cast<const StaticAccessor*>(a);
        if constexpr (std::is_same_v<G, NoAccess>) {
            throw Error("write-only");
        } else {
            return StaticGetWith(L, self->m_getter);
        }
    }
    static void SetThis(lua_State* L, const Accessor* a) {
        const auto* self = static_cast<const StaticAccessor*>(a);
        if constexpr (std::is_same_v<S, NoAccess>) {
            throw Error("read-only");
        } else {
            StaticSetWith(L, self->m_setter);
        }
    }

    G m_getter;
    S m_setter;
};

// How a script-constructed T is held (see the header comment).
template <typename T>
inline constexpr bool kConstructAsValue = std::is_trivially_copyable_v<T> && !kIsEngineClass<T>;

template <typename T, typename... A>
class ConstructorCallable final : public Callable {
public:
    ConstructorCallable() {
        detail::DescribeCallable<T*, A...>(*this);
        minArgs = maxArgs = static_cast<int>(sizeof...(A));
    }
    int Call(lua_State* L, int base) const override { return CallImpl(L, base, std::index_sequence_for<A...>{}); }
    int Score(lua_State* L, int base, int nargs) const override {
        if (nargs != maxArgs) return -1;
        return ScoreImpl(L, base, nargs, TypeList<A...>{}, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    int CallImpl(lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) const {
        if constexpr (kIsEngineClass<T>) {
            engine::Ref<T> obj(new T(Stack<Decay<A>>::Check(L, base + static_cast<int>(I))...));
            PushEngineObject(L, obj.get(), &ClassOf<T>(), obj.get());
        } else if constexpr (kConstructAsValue<T>) {
            EmplaceValue<T>(L, Stack<Decay<A>>::Check(L, base + static_cast<int>(I))...);
        } else {
            PushShared(L, std::make_shared<T>(Stack<Decay<A>>::Check(L, base + static_cast<int>(I))...));
        }
        return 1;
    }
};

}  // namespace detail

template <typename T>
class Class {
public:
    Class(lua_State* L, std::string_view name) : m_L(L), m_top(lua_gettop(L)) {
        detail::MutableClassOf<T>().name = std::string(name);
        m_name = std::string(name);
        detail::OpenClass(L, &ClassOf<T>(), name, &m_t);
    }
    ~Class() {
        detail::IndexProperties(m_L, m_t, &detail::MutableClassOf<T>());
        lua_settop(m_L, m_top);
    }
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // Call before the class's own members; B must be registered already.
    template <typename B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base class");
        detail::MutableClassOf<T>().AddBase(&ClassOf<B>(),
                                            [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        detail::InheritFrom(m_L, m_t, &ClassOf<B>(), detail::kIndexFunctions<T>);
        return *this;
    }

    template <typename... A>
    Class& Constructor() {
        AddConstructor(std::make_shared<detail::ConstructorCallable<T, A...>>());
        return *this;
    }
    // A factory (any callable returning T, engine::Ref<T>, std::shared_ptr<T>...).
    template <typename F, typename Def = NoDefaults>
    Class& Constructor(F factory, Def d = {}) {
        AddConstructor(MakeFree(std::move(factory), std::move(d)));
        return *this;
    }

    template <typename F, typename Def = NoDefaults>
    Class& Method(const char* name, F f, Def d = {}) {
        detail::AddCallable(m_L, m_t.members, name, m_name + "." + name, &ClassOf<T>(), 2, true,
                            MakeMethod<T>(std::move(f), std::move(d)));
        return *this;
    }
    // A raw lua_CFunction method (self at 1), for what the conversions cannot
    // say. It runs inside the same exception boundary as every bound call; it
    // may raise Lua errors itself while it holds nothing with a destructor.
    Class& RawMethod(const char* name, lua_CFunction f) {
        detail::PushRawFunction(m_L, m_name + "." + name, f, true);
        lua_setfield(m_L, m_t.members, name);
        return *this;
    }

    template <typename G>
    Class& Property(const char* name, G getter) {
        return AddProperty(name, std::move(getter), detail::NoAccess{});
    }
    template <typename G, typename S>
    Class& Property(const char* name, G getter, S setter) {
        return AddProperty(name, std::move(getter), std::move(setter));
    }
    template <typename S>
    Class& WriteOnlyProperty(const char* name, S setter) {
        return AddProperty(name, detail::NoAccess{}, std::move(setter));
    }
    template <typename M, typename C>
    Class& Field(const char* name, M C::*field) {
        if constexpr (std::is_const_v<M>)
            return AddProperty(name, field, detail::NoAccess{});
        else
            return AddProperty(name, field, field);
    }
    template <typename M, typename C>
    Class& ReadOnlyField(const char* name, M C::*field) {
        return AddProperty(name, field, detail::NoAccess{});
    }

    template <typename F, typename Def = NoDefaults>
    Class& StaticMethod(const char* name, F f, Def d = {}) {
        detail::AddCallable(m_L, m_t.table, name, m_name + "." + name, &ClassOf<T>(), 1, false,
                            MakeFree(std::move(f), std::move(d)));
        return *this;
    }
    Class& RawStaticMethod(const char* name, lua_CFunction f) {
        detail::PushRawFunction(m_L, m_name + "." + name, f, false);
        lua_setfield(m_L, m_t.table, name);
        return *this;
    }
    // A static variable, read and written through the pointer (read-only
    // when const).
    template <typename V>
    Class& StaticField(const char* name, V* var) {
        if constexpr (std::is_const_v<V>)
            return AddStatic(name, var, detail::NoAccess{});
        else
            return AddStatic(name, var, var);
    }
    template <typename V>
    Class& StaticReadOnlyField(const char* name, const V* var) {
        return AddStatic(name, var, detail::NoAccess{});
    }
    template <typename G>
    Class& StaticProperty(const char* name, G getter) {
        return AddStatic(name, std::move(getter), detail::NoAccess{});
    }
    template <typename G, typename S>
    Class& StaticProperty(const char* name, G getter, S setter) {
        return AddStatic(name, std::move(getter), std::move(setter));
    }
    template <typename S>
    Class& StaticWriteOnlyProperty(const char* name, S setter) {
        return AddStatic(name, detail::NoAccess{}, std::move(setter));
    }
    // A value stored in the class table itself (scripts may overwrite it).
    template <typename V>
    Class& Constant(const char* name, const V& v) {
        PushResult(m_L, v);
        lua_setfield(m_L, m_t.table, name);
        return *this;
    }

    // A metamethod ("__add", "__eq", "__lt", "__tostring", ...); all operands
    // are parameters (a + 2 calls f(a, 2), 2 + a calls f(2, a)).
    template <typename F>
    Class& MetaMethod(const char* event, F f) {
        detail::AddCallable(m_L, m_t.mt, event, m_name + "." + event, &ClassOf<T>(), 1, false, MakeFree(std::move(f)));
        return *this;
    }

    lua_State* State() const { return m_L; }

private:
    void AddConstructor(std::shared_ptr<const Callable> c) {
        detail::AddCallable(m_L, m_t.table, "New", m_name + ".New", &ClassOf<T>(), 1, false, c);
        detail::AddCallable(m_L, m_t.staticMt, "__call", m_name, &ClassOf<T>(), 2, false, std::move(c));
    }
    template <typename G, typename S>
    Class& AddProperty(const char* name, G g, S s) {
        detail::AddAccessor<detail::PropertyAccessor<T, G, S>>(m_L, m_t.members, name, m_name + "." + name,
                                                               std::move(g), std::move(s));
        detail::RefreshIndex(m_L, m_t, detail::kIndexFunctions<T>);
        return *this;
    }
    template <typename G, typename S>
    Class& AddStatic(const char* name, G g, S s) {
        detail::AddAccessor<detail::StaticAccessor<G, S>>(m_L, m_t.staticProps, name, m_name + "." + name, std::move(g),
                                                          std::move(s));
        return *this;
    }

    lua_State* m_L;
    int m_top;
    std::string m_name;
    detail::ClassTables m_t;
};

// An enumeration as a table of named numbers (most enumerations need no
// registration: they cross as plain numbers).
template <typename E>
class Enum {
public:
    Enum(lua_State* L, std::string_view name);
    ~Enum() { lua_settop(m_L, m_top); }
    Enum(const Enum&) = delete;
    Enum& operator=(const Enum&) = delete;
    Enum& Value(const char* name, E v) {
        Stack<E>::Push(m_L, v);
        lua_setfield(m_L, m_table, name);
        return *this;
    }

private:
    lua_State* m_L;
    int m_top;
    int m_table;
};

// A plain table of functions and values under a (dotted) global name.
class Namespace {
public:
    Namespace(lua_State* L, std::string_view name);
    ~Namespace() { lua_settop(m_L, m_top); }
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;
    template <typename F, typename Def = NoDefaults>
    Namespace& Function(const char* name, F f, Def d = {}) {
        detail::AddCallable(m_L, m_table, name, m_name + "." + name, nullptr, 1, false,
                            MakeFree(std::move(f), std::move(d)));
        return *this;
    }
    Namespace& RawFunction(const char* name, lua_CFunction f) {
        detail::PushRawFunction(m_L, m_name + "." + name, f, false);
        lua_setfield(m_L, m_table, name);
        return *this;
    }
    template <typename V>
    Namespace& Value(const char* name, const V& v) {
        PushResult(m_L, v);
        lua_setfield(m_L, m_table, name);
        return *this;
    }

private:
    lua_State* m_L;
    int m_top;
    int m_table;
    std::string m_name;
};

namespace detail {
// Finds or makes the table at a dotted global name and pushes it.
void PushNamedTable(lua_State* L, std::string_view name);
}  // namespace detail

template <typename E>
Enum<E>::Enum(lua_State* L, std::string_view name) : m_L(L), m_top(lua_gettop(L)) {
    detail::PushNamedTable(L, name);
    m_table = lua_gettop(L);
}

}  // namespace script
