/*
 * Converts between a C++ variant and values on the Lua stack. FromLua picks the alternative from
 * the Lua type, and PushOther goes the other way by kind, reaching nested elements through Push.
 * Lua tables and functions come in as LuaRef references, not copies, so FromLua does not yield the
 * Array and Dict kinds. The As accessors don't fail on a mismatched kind but return a neutral
 * value such as false, 0 or an empty container.
 */
#include "script/Value.h"

#include <cmath>
#include <cstdio>

namespace script {

namespace {
// AsArray and AsDict return references, so their empty fallback must outlive the call.
const Value::ArrayT kNoArray;
const Value::DictT kNoDict;
}  // namespace

// The items are moved behind a shared pointer to const, so they can't be changed through the Value
// afterwards.
Value Value::Array(ArrayT items) {
    Value v;
    v.m_v = std::make_shared<const ArrayT>(std::move(items));
    return v;
}

Value Value::Dict(DictT items) {
    Value v;
    v.m_v = std::make_shared<const DictT>(std::move(items));
    return v;
}

// A null object reference or a LuaRef to nil counts as none too, although the variant then holds a
// different alternative from the empty one.
bool Value::IsNone() const {
    if (m_v.index() == 0) return true;
    if (const auto* o = std::get_if<engine::Ref<engine::Object>>(&m_v)) return !*o;
    if (const auto* r = std::get_if<LuaRef>(&m_v)) return r->IsNil();
    return false;
}

bool Value::AsBool() const {
    if (const auto* b = std::get_if<bool>(&m_v)) return *b;
    return false;
}

// Doubles are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Strings are not parsed, so "12"
// gives 0.
int64_t Value::AsInteger() const {
    if (const auto* i = std::get_if<int64_t>(&m_v)) return *i;
    if (const auto* d = std::get_if<double>(&m_v)) return static_cast<int64_t>(*d);
    return 0;
}

double Value::AsNumber() const {
    if (const auto* d = std::get_if<double>(&m_v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&m_v)) return static_cast<double>(*i);
    return 0;
}

std::string Value::AsString() const {
    if (const auto* s = std::get_if<std::string>(&m_v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&m_v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&m_v)) {
        char buf[32];
        // Fourteen significant digits: 0.1 prints as 0.1, 2.0 as 2 and 1e15 as 1e+15. The longest
        // result fits the buffer with room to spare.
        std::snprintf(buf, sizeof buf, "%.14g", *d);
        return buf;
    }
    if (const auto* b = std::get_if<bool>(&m_v)) return *b ? "true" : "false";
    return {};
}

engine::Ref<engine::Object> Value::AsObject() const {
    if (const auto* o = std::get_if<engine::Ref<engine::Object>>(&m_v)) return *o;
    return nullptr;
}

const Value::ArrayT& Value::AsArray() const {
    if (const auto* a = std::get_if<std::shared_ptr<const ArrayT>>(&m_v)) return **a;
    return kNoArray;
}

const Value::DictT& Value::AsDict() const {
    if (const auto* d = std::get_if<std::shared_ptr<const DictT>>(&m_v)) return **d;
    return kNoDict;
}

// The caller makes room for one value; tables check for their own.
void Value::PushOther(lua_State* L) const {
    switch (GetKind()) {
        case Kind::None:
            lua_pushnil(L);
            return;
        case Kind::Bool:
            lua_pushboolean(L, std::get<bool>(m_v) ? 1 : 0);
            return;
        case Kind::Integer:
            lua_pushnumber(L, static_cast<lua_Number>(std::get<int64_t>(m_v)));
            return;
        case Kind::Number:
            lua_pushnumber(L, std::get<double>(m_v));
            return;
        case Kind::String: {
            const std::string& s = std::get<std::string>(m_v);
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case Kind::Object:
            Stack<engine::Ref<engine::Object>>::Push(L, std::get<engine::Ref<engine::Object>>(m_v));
            return;
        case Kind::Lua:
            Stack<LuaRef>::Push(L, std::get<LuaRef>(m_v));
            return;
        case Kind::Array: {
            // Raises a Lua error if the stack can't grow. Each nested table makes this check again
            // for its own level.
            luaL_checkstack(L, 3, "Value::Push");
            const ArrayT& a = AsArray();
            lua_createtable(L, static_cast<int>(a.size()), 0);
            int i = 1;
            for (const Value& e : a) {
                e.Push(L);
                // Pops the element and stores it from index 1 up. A none element still uses up its
                // index, so later ones keep their positions and the table has a hole.
                lua_rawseti(L, -2, i++);
            }
            return;
        }
        case Kind::Dict: {
            // Three slots hold the table, the key and the value together.
            luaL_checkstack(L, 3, "Value::Push");
            const DictT& d = AsDict();
            lua_createtable(L, 0, static_cast<int>(d.size()));
            for (const auto& [k, e] : d) {
                lua_pushlstring(L, k.data(), k.size());
                e.Push(L);
                // A none value is stored as nil, which in Lua means the key is absent from the
                // table.
                lua_rawset(L, -3);
            }
            return;
        }
        case Kind::Boxed:
            std::get<std::shared_ptr<const Boxed>>(m_v)->Push(L);
            return;
    }
}

Value Value::FromLua(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return Value();
        case LUA_TBOOLEAN:
            return Value(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, idx);
            // Whole numbers below 9.0e15 in size, just under 2^53, become integers, so the cast is
            // exact: 3.0 gives integer 3, while 3.5 and 1e16 stay doubles. NaN fails the first
            // test and infinity the second.
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return Value(static_cast<int64_t>(d));
            return Value(d);
        }
        case LUA_TSTRING: {
            size_t len = 0;
            // The explicit length keeps embedded zero bytes in the string.
            const char* s = lua_tolstring(L, idx, &len);
            return Value(std::string(s, len));
        }
        case LUA_TUSERDATA:
            if (ObjectBox* box = ToBox(L, idx); box && box->holder == Holder::Engine) {
                // A box whose object is gone reads as none. Userdata that is not an engine-held
                // box is kept as a Lua reference below.
                if (!box->Alive()) return Value();
                return Value(engine::Ref<engine::Object>(box->object));
            }
            return Value(LuaRef(L, idx));
        default:
            return Value(LuaRef(L, idx));
    }
}

std::string Value::Describe() const {
    switch (GetKind()) {
        case Kind::None:
            return "nil";
        case Kind::Object: {
            auto o = AsObject();
            return o ? o->GetName() : "nil";
        }
        case Kind::Lua:
            return std::string("lua ") + lua_typename(nullptr, std::get<LuaRef>(m_v).Type());
        case Kind::Array:
            return "array(" + std::to_string(AsArray().size()) + ")";
        case Kind::Dict:
            return "table(" + std::to_string(AsDict().size()) + ")";
        case Kind::Boxed:
            return std::get<std::shared_ptr<const Boxed>>(m_v)->Type().name();
        default:
            // Booleans, numbers and strings read as their plain text, strings without quotes.
            return AsString();
    }
}

}  // namespace script
