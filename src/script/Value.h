#pragma once
// "Any object": the dynamically typed value the system hands to scripts and
// takes from them where a Part says "object" (event arguments, argument
// arrays of calls by name, the results of callFunctionByName, the object
// parameters of the callback types).
//
//   script::Value()                       none (nil)
//   script::Value(true), Value(42), Value(0.5), Value("text")
//   script::Value(engine::Ref<GameObject>(go))   an engine object
//   script::Value(luaRef)                 a Lua table or function held from C++
//   script::Value::Array({a, b})          a Lua array (from 1)
//   script::Value::Dict({{"point", p}})   a Lua table with text keys
//   script::Value::From(eventData)        any type with a script conversion
//
// From Lua: nil, booleans, numbers (integral ones as integers), texts and
// engine objects become those kinds; tables, functions and other objects are
// held as a LuaRef, so they go back to Lua as the very same value.

#include "script/LuaRef.h"
#include "script/Stack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace script {

class Value {
public:
    enum class Kind { None, Bool, Integer, Number, String, Object, Lua, Array, Dict, Boxed };
    using ArrayT = std::vector<Value>;
    using DictT = std::vector<std::pair<std::string, Value>>;

    // A C++ value pushed through its script conversion.
    struct Boxed {
        virtual ~Boxed() = default;
        virtual void Push(lua_State* L) const = 0;
        virtual const std::type_info& Type() const = 0;
        virtual const void* Ptr() const = 0;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Value(I i) : m_v(static_cast<int64_t>(i)) {}
    Value(double d) : m_v(d) {}
    Value(float f) : m_v(static_cast<double>(f)) {}
    Value(const char* s) : m_v(std::string(s ? s : "")) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    template <typename T>
    requires std::is_base_of_v<engine::Object, T> Value(const engine::Ref<T>& r)
        : m_v(engine::Ref<engine::Object>(r.get())) {}
    template <typename T>
    requires std::is_base_of_v<engine::Object, T> Value(T* p) : m_v(engine::Ref<engine::Object>(p)) {}
    Value(LuaRef r) : m_v(std::move(r)) {}
    Value(const Value&) = default;
    Value(Value&&) = default;
    Value& operator=(Value&&) = default;
    // Values overwritten again and again with the same kind of number (event
    // records) skip the general variant assignment.
    Value& operator=(const Value& o) {
        if (const int64_t* i = std::get_if<int64_t>(&o.m_v); i && m_v.index() == o.m_v.index()) {
            *std::get_if<int64_t>(&m_v) = *i;
        } else if (const double* d = std::get_if<double>(&o.m_v); d && m_v.index() == o.m_v.index()) {
            *std::get_if<double>(&m_v) = *d;
        } else if (this != &o) {
            m_v = o.m_v;
        }
        return *this;
    }

    static Value Array(ArrayT items);
    static Value Dict(DictT items);
    template <typename T>
    static Value From(T v);

    Kind GetKind() const { return static_cast<Kind>(m_v.index()); }
    bool IsNone() const;
    // Loose readers: 0, false or empty when the kind differs.
    bool AsBool() const;
    int64_t AsInteger() const;
    double AsNumber() const;
    std::string AsString() const;  // numbers and booleans as text too
    engine::Ref<engine::Object> AsObject() const;
    template <typename T>
    engine::Ref<T> AsObject() const {
        return AsObject().As<T>();
    }
    const LuaRef* AsLua() const { return std::get_if<LuaRef>(&m_v); }
    const ArrayT& AsArray() const;
    const DictT& AsDict() const;
    // The C++ value given to From<T>, or null.
    template <typename T>
    const T* Get() const;

    // Numbers, the most common arguments, are pushed in line.
    void Push(lua_State* L) const {
        if (const int64_t* i = std::get_if<int64_t>(&m_v)) {
            lua_pushnumber(L, static_cast<lua_Number>(*i));
        } else if (const double* d = std::get_if<double>(&m_v)) {
            lua_pushnumber(L, *d);
        } else {
            PushOther(L);
        }
    }
    static Value FromLua(lua_State* L, int idx);
    // A short text for logs.
    std::string Describe() const;

private:
    template <typename T>
    struct BoxedOf final : Boxed {
        explicit BoxedOf(T v) : value(std::move(v)) {}
        void Push(lua_State* L) const override { Stack<T>::Push(L, value); }
        const std::type_info& Type() const override { return typeid(T); }
        const void* Ptr() const override { return &value; }
        T value;
    };

    void PushOther(lua_State* L) const;

    std::variant<std::monostate, bool, int64_t, double, std::string, engine::Ref<engine::Object>, LuaRef,
                 std::shared_ptr<const ArrayT>, std::shared_ptr<const DictT>, std::shared_ptr<const Boxed>>
        m_v;
};

using ValueList = std::vector<Value>;

template <typename T>
Value Value::From(T v) {
    Value out;
    out.m_v = std::shared_ptr<const Boxed>(std::make_shared<BoxedOf<T>>(std::move(v)));
    return out;
}

template <typename T>
const T* Value::Get() const {
    const auto* b = std::get_if<std::shared_ptr<const Boxed>>(&m_v);
    if (!b || !*b || (*b)->Type() != typeid(T)) return nullptr;
    return static_cast<const T*>((*b)->Ptr());
}

template <>
struct Stack<Value> {
    static void Push(lua_State* L, const Value& v) { v.Push(L); }
    static Value Check(lua_State* L, int idx) { return Value::FromLua(L, idx); }
    static int Match(lua_State*, int) { return 1; }
};

}  // namespace script
