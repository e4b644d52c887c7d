// Scripts arrive by download: none may reach or change a bound class's
// metatable, and none, even with the debug library, may pass one of the
// binder's insides off as another (a planted descriptor, a swapped upvalue,
// a finaliser run by hand, another class's object as self, a poisoned
// identity cache). Each attempt is a clear Lua error, never a crash.

#include "engine/Object.h"
#include "script/Class.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counter {
    int value = 0;
    Counter() = default;
    explicit Counter(int v) : value(v) {}
    int Add(int d) { return value += d; }
    int GetValue() const { return value; }
    void SetValue(int v) { value = v; }
    static int Twice(int v) { return 2 * v; }
};

struct Plain {
    int Get() const { return 5; }
};

struct Vec {
    float x = 0;
};

class Thing : public engine::Object {
public:
    explicit Thing(std::string name = "thing") : Object(std::move(name)) {}
};

struct Holder {
    engine::Ref<Thing> kept;
    Thing* Get() const { return kept.get(); }
};

class ProtectionTest : public ::testing::Test {
protected:
    // The same classes in any state (the attacks below each spoil one).
    void Register(lua_State* L) {
        script::Class<Counter>(L, "Counter")
            .Constructor<>()
            .Constructor<int>()
            .Method("Add", &Counter::Add)
            .Property("Value", &Counter::GetValue, &Counter::SetValue)
            .StaticMethod("Twice", &Counter::Twice);
        script::Class<Plain>(L, "Plain").Constructor<>().Method("Get", &Plain::Get);
        script::Class<Vec>(L, "Vec").Constructor<>().Field("x", &Vec::x);
        script::Class<Thing>(L, "Thing").Constructor<>().Property("name", &Thing::GetName);
        script::Class<Holder>(L, "Holder").Method("Get", &Holder::Get);
        script::Push(L, &holder);
        lua_setglobal(L, "holder");
    }

    Holder holder;
};

TEST_F(ProtectionTest, ClassMetatablesAreOutOfReach) {
    support::LuaFixture lua;
    Register(lua.L());
    // getmetatable gives a read-only view that names the class, one per class.
    EXPECT_EQ(lua.Eval<std::string>("getmetatable(Counter(1)).__name"), "Counter");
    EXPECT_EQ(lua.Eval<std::string>("getmetatable(Plain).__name"), "Plain");
    EXPECT_EQ(lua.Eval<bool>("rawequal(getmetatable(Counter(1)), getmetatable(Counter(2))) and "
                             "rawequal(getmetatable(Counter), getmetatable(Counter(3))) and "
                             "not rawequal(getmetatable(Counter), getmetatable(Plain))"),
              true);
    // Nothing of the real tables shows through it.
    EXPECT_EQ(lua.Eval<bool>("(function(m) return m.__index == nil and m.__gc == nil and m.__newindex == nil and "
                             "m.__members == nil end)(getmetatable(Plain()))"),
              true);
    EXPECT_EQ(lua.Eval<bool>("(function(m) return m.__call == nil and m.__props == nil end)(getmetatable(Counter))"),
              true);
    EXPECT_EQ(lua.Eval<bool>("getmetatable(getmetatable(Counter())) == false"), true);

    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"getmetatable(Plain()).__index = {}", "Plain: the metatable of a bound class cannot be changed"},
        {"getmetatable(Counter).__call = print", "Counter: the metatable of a bound class cannot be changed"},
        {"setmetatable(Counter, {})", "cannot change a protected metatable"},
        {"setmetatable(Plain(), {})", "table expected, got userdata"},
        {"rawset(getmetatable(Counter()), 'Add', print)", "table expected, got userdata"},
        {"setmetatable(getmetatable(Counter()), {})", "table expected, got userdata"},
    };
    for (const Case& c : cases) {
        const std::string err = lua.Run(c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.code << " gave: " << err;
    }
    // Every class still works for every later chunk.
    EXPECT_EQ(lua.Eval<int>("Plain():Get()"), 5);
    EXPECT_EQ(lua.Eval<int>("Counter(2):Add(3)"), 5);
    EXPECT_EQ(lua.Eval<int>("Counter(4).Value"), 4);
    EXPECT_EQ(lua.Eval<int>("Counter.Twice(21)"), 42);
}

TEST_F(ProtectionTest, DebugAttacksOnTheInsidesAreClearErrors) {
    // Taken with the debug library: a class's real metatable, its member
    // table, a method's call descriptor and a property accessor.
    const std::string prelude = R"lua(
        local function up(f, n) local _, v = debug.getupvalue(f, n or 1) return v end
        local mt = debug.getmetatable(Counter())
        local members = mt.__members
        local descriptor = up(members.Add)
        local accessor = rawget(members, 'Value')
        assert(type(descriptor) == 'userdata' and type(accessor) == 'userdata')
    )lua";
    struct Case {
        const char* attack;
        const char* code;
        const char* message;  // empty: runs without error
    };
    const Case cases[] = {
        {"a method's descriptor planted as a property accessor",
         "rawset(members, 'Other', descriptor) return Counter().Other",
         "Counter: a function descriptor in its member table is not a property accessor"},
        // Properties are found by their keys at registration: what is planted
        // in the member table afterwards is never read as their accessor.
        {"a method's descriptor planted over a property's accessor",
         "rawset(members, 'Value', descriptor) local c = Counter(7) c.Value = 8 assert(c.Value == 8)", ""},
        {"an accessor where a method's descriptor belongs",
         "debug.setupvalue(members.Add, 1, accessor) return Counter():Add(1)",
         "bad binder closure: upvalue 1 is a property accessor, not a function descriptor"},
        {"a file as a descriptor", "debug.setupvalue(Counter.Twice, 1, io.stdout) return Counter.Twice(1)",
         "bad binder closure: upvalue 1 is a userdata, not a function descriptor"},
        {"an empty userdata as a descriptor", "debug.setupvalue(Counter.Twice, 1, newproxy()) return Counter.Twice(1)",
         "bad binder closure: upvalue 1 is a userdata, not a function descriptor"},
        {"another function's descriptor", "debug.setupvalue(Counter.Twice, 1, descriptor) return Counter.Twice(1)",
         "Counter.Add: bad self (Counter expected, got number"},
        // A closure that calls its one overload directly checks that the
        // planted set is still one of that overload's type; any other set is
        // called the general way.
        // Called once first: what the closure remembers of its last call
        // gives way to what its upvalue holds now.
        {"a static function's descriptor in a method",
         "assert(Counter():Add(2) == 2) debug.setupvalue(members.Add, 1, up(Counter.Twice)) "
         "assert(members.Add(21) == 42)",
         ""},
        {"a descriptor finalised by hand after a call",
         "assert(Counter():Add(2) == 2) debug.getmetatable(descriptor).__gc(descriptor) return Counter():Add(1)",
         "bad binder closure: its function descriptor (upvalue 1) was finalised"},
        {"a descriptor of several overloads in a static method",
         "debug.setupvalue(Counter.Twice, 1, up(Counter.New)) assert(Counter.Twice(6).Value == 6)", ""},
        {"a descriptor as self", "return members.Add(descriptor, 1)",
         "Counter.Add: bad self (Counter expected, got function descriptor"},
        {"another class's object under the class's metatable",
         "local v = Vec() debug.setmetatable(v, mt) return v:Add(1)",
         "Counter.Add: bad self (Counter expected, got Vec"},
        {"the same through a property", "local v = Vec() debug.setmetatable(v, mt) return v.Value",
         "Counter.Value: bad self (Counter expected, got Vec)"},
        {"a descriptor under the class's metatable",
         // Its own metatable goes back after, or its finaliser would never run.
         "debug.setmetatable(descriptor, mt) "
         "local ok, e = pcall(function() return descriptor:Add(1) end) "
         "debug.setmetatable(descriptor, debug.getmetatable(accessor)) error(e, 0)",
         "Counter.Add: bad self (Counter expected, got function descriptor"},
        {"a descriptor finalised by hand",
         "local gc = debug.getmetatable(descriptor).__gc gc(descriptor) gc(descriptor) return Counter():Add(1)",
         "bad binder closure: its function descriptor (upvalue 1) was finalised"},
        {"the descriptors' finaliser on other userdata",
         "local gc = debug.getmetatable(descriptor).__gc "
         "gc(io.stdout) gc(Counter(1)) gc(newproxy()) gc(getmetatable(Counter())) "
         "io.stdout:write('') assert(Counter(2):Add(1) == 3 and Counter(5).Value == 5)",
         ""},
        {"an object finalised by hand", "local c = Counter(3) mt.__gc(c) mt.__gc(c) return c.Value",
         "Counter.Value: bad self (Counter expected, got a destroyed Counter)"},
        {"the objects' finaliser on other userdata",
         "mt.__gc(descriptor) mt.__gc(accessor) mt.__gc(io.stdout) mt.__gc(newproxy()) "
         "io.stdout:write('') assert(Counter.Twice(4) == 8 and Counter(1):Add(1) == 2 and Counter(6).Value == 6)",
         ""},
        {"a class's static store called on a number", "debug.getmetatable(Counter).__newindex(5, 'x', 1)",
         "table expected, got number"},
        {"the class name of an index closure replaced", "debug.setupvalue(mt.__newindex, 1, {}) Counter().nothing = 1",
         "bad binder closure: upvalue 1 is a table, not a class name"},
        {"the identity cache made to give out another object",
         "local kept, other = holder:Get(), Thing() "
         "for _, t in pairs(debug.getregistry()) do "
         "  if type(t) == 'table' then for k, v in pairs(t) do if rawequal(v, kept) then t[k] = other end end end "
         "end "
         "assert(holder:Get().name == 'kept', 'another object came back')",
         ""},
    };
    holder.kept = engine::MakeRef<Thing>("kept");
    for (const Case& c : cases) {
        support::LuaFixture lua;  // each attack spoils its own state
        Register(lua.L());
        const std::string err = lua.Run(prelude + c.code);
        if (c.message[0] == '\0') {
            EXPECT_EQ(err, "") << c.attack;
        } else {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.attack << " gave: " << err;
        }
        // The state lives on: what the attack did not touch still works.
        EXPECT_EQ(lua.Eval<int>("Plain():Get()"), 5) << c.attack << ": " << lua.LastError();
    }
}

}  // namespace
