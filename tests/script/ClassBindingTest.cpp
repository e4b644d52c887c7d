// Class registration and the script conventions: constructors, methods and
// their overloads, defaults, properties, fields, statics, inheritance, enums,
// nested names, and the error texts scripts see.

#include "script/Class.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The constructors all raise s_created, so a test can count how many objects a script made. The
// methods give results that differ by overload, setter or default, so a wrong choice by the binder
// shows in the number or text returned.
struct Counter {
    int value = 0;
    std::string name;
    // Const, so the binding offers it for reading and refuses an assignment with "Counter.id is
    // read-only".
    const int id = 7;
    // Shared by the whole test process and raised by every test that constructs a Counter, so a
    // test that checks it must set it first.
    static inline int s_created = 0;
    static inline const int kLimit = 99;

    Counter() { ++s_created; }
    explicit Counter(int v) : value(v) { ++s_created; }
    Counter(int v, std::string n) : value(v), name(std::move(n)) { ++s_created; }

    int Add(int d) { return value += d; }
    // Bound under the script name "Add" next to the one-argument version, so the number of
    // arguments decides between them.
    int Add2(int a, int b) { return value += a + b; }
    // Kind and KindS are bound under one name and both take one argument, so only the type of the
    // argument can choose between them.
    std::string Kind(int) const { return "int"; }
    std::string KindS(const std::string&) const { return "string"; }
    int Scaled(int f, int add) const { return value * f + add; }
    int GetValue() const { return value; }
    void SetValue(int v) { value = v; }
    // Stores the value negated, so a test can tell that a write went through this setter: writing
    // 5 reads back as -5 through Value.
    void SetSecret(int v) { value = -v; }
    void Fail() const { throw std::runtime_error("counter broke"); }
    static int Twice(int v) { return 2 * v; }
};

// An aggregate without constructors of its own, which is why the binding makes the two-argument
// form with a lambda that uses braces.
struct Vec2 {
    float x = 0, y = 0;
};

struct Base {
    virtual ~Base() = default;
    virtual std::string Who() const { return "base"; }
    int BaseOnly() const { return 1; }
    int level = 3;
};
struct Derived : Base {
    std::string Who() const override { return "derived"; }
    int DerivedOnly() const { return 2; }
};

// The values have gaps, so a binding that handed out positions instead of the values would give 2
// for Fast and not 9.
enum class Mode { Off = 0, Slow = 5, Fast = 9 };

// Only Inner is bound. Outer exists for scripts just as the table that holds it, so calling Outer
// itself is an error.
struct Outer {
    struct Inner {
        int v = 4;
    };
};

// Takes the base by reference: a Derived must arrive as a Base and keep its virtual functions, and
// an unrelated class must be refused.
std::string WhoOf(const Base& b) { return b.Who(); }

class BindingTest : public ::testing::Test {
protected:
    // Runs before each test on that test's own Lua state, because gtest builds a new fixture
    // object every time. Globals set by one test are therefore gone in the next, while C++ statics
    // such as s_created stay.
    void SetUp() override {
        lua_State* L = lua.L();
        script::Class<Counter>(L, "Counter")
            .Constructor<>()
            .Constructor<int>()
            .Constructor<int, std::string>()
            .Method("Add", &Counter::Add)
            .Method("Add", &Counter::Add2)
            .Method("Kind", &Counter::Kind)
            .Method("Kind", &Counter::KindS)
            .Method("Scaled", &Counter::Scaled, script::Defaults(10, 1))
            .Method("Fail", &Counter::Fail)
            .Method("Plus", [](Counter& c, int d) { return c.value + d; })
            .RawMethod("RawFail", [](lua_State*) -> int { throw std::runtime_error("raw broke"); })
            .RawStaticMethod("LuaFail", [](lua_State* L) -> int { return luaL_error(L, "plain lua error"); })
            .StaticMethod("Throw", [](std::string text) { throw std::runtime_error(text); })
            .Property("Value", &Counter::GetValue, &Counter::SetValue)
            .Property("Doubled", [](const Counter& c) { return c.value * 2; })
            .WriteOnlyProperty("Secret", &Counter::SetSecret)
            .Field("name", &Counter::name)
            .Field("id", &Counter::id)
            .StaticMethod("Twice", &Counter::Twice)
            .StaticField("created", &Counter::s_created)
            .StaticField("limit", &Counter::kLimit)
            .Constant("VERSION", 3);
        script::Class<Vec2>(L, "Vec2")
            .Constructor<>()
            .Constructor([](float x, float y) {
                return Vec2{x, y};
            })
            .Field("x", &Vec2::x)
            .Field("y", &Vec2::y)
            .MetaMethod("__add",
                        [](const Vec2& a, const Vec2& b) {
                            return Vec2{a.x + b.x, a.y + b.y};
                        })
            .MetaMethod("__eq", [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; });
        script::Class<Base>(L, "Base")
            .Constructor<>()
            .Method("Who", &Base::Who)
            .Method("BaseOnly", &Base::BaseOnly)
            .Field("level", &Base::level)
            .StaticMethod("WhoOf", &WhoOf);
        // Binds only what Derived adds. Who, BaseOnly, level and the static WhoOf have to be found
        // through the Base link.
        script::Class<Derived>(L, "Derived").Base<Base>().Constructor<>().Method("DerivedOnly", &Derived::DerivedOnly);
        script::Class<Outer::Inner>(L, "Outer.Inner").Constructor<>().Field("v", &Outer::Inner::v);
        script::Enum<Mode>(L, "Mode").Value("Off", Mode::Off).Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
        // Registration must leave the Lua stack as it found it. The check comes after the full
        // statements above, when the temporary builders have been destroyed.
        EXPECT_EQ(lua_gettop(L), 0);
    }

    support::LuaFixture lua;
};

TEST_F(BindingTest, ConstructorsByCountAndBothCallForms) {
    EXPECT_EQ(lua.Eval<int>("Counter().Value"), 0);
    EXPECT_EQ(lua.Eval<int>("Counter(5).Value"), 5);
    EXPECT_EQ(lua.Eval<std::string>("Counter.New(5, 'x').name"), "x");
    EXPECT_EQ(lua.Eval<float>("Vec2(1.5, 2).x"), 1.5f);
    EXPECT_EQ(lua.Eval<int>("Outer.Inner().v"), 4);
    // Run returns the error text, or an empty string on success. Constructors take at most two
    // arguments, so three numbers match none, and the message lists the types that were passed.
    EXPECT_NE(lua.Run("Counter(1, 2, 3)").find("Counter: no overload takes (number, number, number)"),
              std::string::npos)
        << lua.LastError();
}

TEST_F(BindingTest, MethodOverloadsByCountAndKind) {
    // The first call makes 1 + 2 = 3 and the second, with two arguments, 3 + 3 + 4 = 10. Mixing up
    // the overloads changes the sum.
    EXPECT_EQ(lua.Eval<int>("(function() local c = Counter(1); c:Add(2); return c:Add(3, 4) end)()"), 10);
    EXPECT_EQ(lua.Eval<std::string>("Counter():Kind(1)"), "int");
    EXPECT_EQ(lua.Eval<std::string>("Counter():Kind('a')"), "string");
    EXPECT_EQ(lua.Eval<int>("Counter(3):Plus(4)"), 7);
}

// A set with one overload gets a closure over its callable's own trampoline;
// every closure, whichever C function it runs, is recognised as a bound
// function, also after a second overload joined the set (the closure keeps its
// C function and the call then chooses among both).
TEST_F(BindingTest, BoundClosuresAreRecognisedWhateverTheirCFunction) {
    lua_State* L = lua.L();
    // Methods are fetched from the __members table of the object's metatable and kept in globals,
    // so that the C API calls below can look at the function values themselves.
    ASSERT_EQ(lua.Run("local m = debug.getmetatable(Counter()).__members "
                      "add, scaled, plus, twice, ctor = m.Add, m.Scaled, m.Plus, Counter.Twice, Counter.New"),
              "");
    struct Case {
        const char* global;
        const char* name;
        size_t overloads;
        bool direct;  // runs a callable's own trampoline
    };
    // Add has two overloads and still runs directly, since its closure was made when it had one.
    // New, with three, is expected to run the shared script::Trampoline.
    const Case cases[] = {
        {"add", "Counter.Add", 2, true},     {"scaled", "Counter.Scaled", 1, true}, {"plus", "Counter.Plus", 1, true},
        {"twice", "Counter.Twice", 1, true}, {"ctor", "Counter.New", 3, false},
    };
    for (const Case& c : cases) {
        lua_getglobal(L, c.global);
        const script::OverloadSet* set = script::ToOverloadSet(L, -1);
        ASSERT_NE(set, nullptr) << c.global;
        EXPECT_EQ(set->name, c.name);
        EXPECT_EQ(set->overloads.size(), c.overloads) << c.global;
        EXPECT_EQ(lua_tocfunction(L, -1) != &script::Trampoline, c.direct) << c.global;
        lua_pop(L, 1);
    }
    // A descriptor in some other C closure does not make that closure ours.
    lua_getglobal(L, "twice");
    // Pushes the descriptor above the function. lua_pushcclosure then pops it and makes it the
    // first upvalue of an unrelated C function, leaving two values for the final lua_pop.
    ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr);
    lua_pushcclosure(
        L, [](lua_State*) { return 0; }, 1);
    EXPECT_EQ(script::ToOverloadSet(L, -1), nullptr);
    lua_pop(L, 2);
    // Methods of one C++ type run one C function: each call finds its own.
    struct Two {
        int a = 0, b = 0;
        int IncA(int d) { return a += d; }
        int IncB(int d) { return b += d; }
    };
    script::Class<Two>(L, "Two").Constructor<>().Method("IncA", &Two::IncA).Method("IncB", &Two::IncB);
    // IncA returns 1 to 50, which add up to 1275 and count a thousandfold. IncB returns 2, 4 up to
    // 100, adding 2550. The total is 1277550, and a call that reached the wrong method would
    // change it.
    EXPECT_EQ(lua.Eval<int>("(function() local t, s = Two(), 0 for i = 1, 50 do s = s + t:IncA(1) * 1000 + t:IncB(2) "
                            "end return s end)()"),
              1000 * (50 * 51 / 2) + 2 * (50 * 51 / 2));
    // The grown set chooses by count through its first overload's closure.
    EXPECT_EQ(lua.Eval<int>("(function() local c = Counter(1) add(c, 2) return add(c, 3, 4) end)()"), 10);
    EXPECT_NE(lua.Run("add(Counter(), 1, 2, 3)").find("Counter.Add: no overload takes (number, number, number)"),
              std::string::npos);
}

TEST_F(BindingTest, DefaultArguments) {
    // Missing trailing arguments are filled from Defaults(10, 1): 2 * 10 + 1 = 21. With 3 given it
    // is 2 * 3 + 1 = 7, and with 3 and 0 no default is used, giving 6.
    EXPECT_EQ(lua.Eval<int>("Counter(2):Scaled()"), 21);
    EXPECT_EQ(lua.Eval<int>("Counter(2):Scaled(3)"), 7);
    EXPECT_EQ(lua.Eval<int>("Counter(2):Scaled(3, 0)"), 6);
}

TEST_F(BindingTest, PropertiesAndFields) {
    // c is a global on purpose: each Run and Eval is a chunk of its own, and a local would be lost
    // between them.
    EXPECT_EQ(lua.Run("c = Counter(4); c.Value = 9; c.name = 'n'"), "");
    EXPECT_EQ(lua.Eval<int>("c.Value"), 9);
    EXPECT_EQ(lua.Eval<int>("c.Doubled"), 18);
    EXPECT_EQ(lua.Eval<std::string>("c.name"), "n");
    EXPECT_EQ(lua.Run("c.Secret = 5"), "");
    EXPECT_EQ(lua.Eval<int>("c.Value"), -5);
    EXPECT_EQ(lua.Eval<int>("c.id"), 7);
    // Reading an unknown member gives nil, as with an ordinary table, whereas assigning to one is
    // an error, which AccessErrorsAreClear checks.
    EXPECT_TRUE(lua.Eval<bool>("c.nothing == nil").value());
}

TEST_F(BindingTest, AccessErrorsAreClear) {
    struct Case {
        const char* code;
        const char* message;
    };
    // Each message needs to be only a part of the error, so positions added by Lua don't matter.
    // Counter().Add(1) uses a dot, which makes the number 1 arrive as self. Mode and Outer are
    // plain tables and cannot be called.
    const Case cases[] = {
        {"Counter().Doubled = 1", "Counter.Doubled is read-only"},
        {"Counter().id = 1", "Counter.id is read-only"},
        {"local x = Counter().Secret", "Counter.Secret is write-only"},
        {"Counter().nothing = 1", "Counter has no field or property 'nothing'"},
        {"Counter().Add = 1", "Counter: cannot assign to method 'Add'"},
        {"Counter().Value = 'x'", "Counter.Value: bad value (number expected, got string)"},
        {"Counter():Add('x')", "Counter.Add: bad argument #1 (number expected, got string)"},
        {"Counter().Add(1)", "Counter.Add: bad self"},
        {"Counter():Fail()", "Counter.Fail: counter broke"},
        {"Counter():RawFail()", "Counter.RawFail: raw broke"},
        {"Counter.LuaFail()", "plain lua error"},
        {"Counter():Add(1e300)", "integer out of range"},
        {"Base.WhoOf(Counter())", "Base.WhoOf: bad argument #1 (Base expected, got Counter)"},
        {"Mode()", "attempt to call global 'Mode'"},
        {"Outer()", "attempt to call global 'Outer'"},
    };
    for (const Case& c : cases) {
        std::string err = lua.Run(c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.code << " gave: " << err;
    }
}

// The text of a C++ exception is copied into a fixed buffer before the Lua
// error is raised: a long one is cut, at a character boundary.
TEST_F(BindingTest, LongErrorTextsAreCutAtACharacterBoundary) {
    const std::string prefix = "Counter.Throw: ";
    // The units are one, two and three bytes long in UTF-8, so 3000 of them give 3000, 6000 and
    // 9000 bytes, all beyond the 1024 allowed below.
    for (const char* unit : {"x", "\xC3\xA9", "\xE4\xB8\xAD"}) {
        const std::string err = lua.Run("Counter.Throw(string.rep('" + std::string(unit) + "', 3000))");
        ASSERT_EQ(err.rfind(prefix, 0), 0u) << err.substr(0, 80);
        // The lower bound makes sure that the cut uses most of the buffer and doesn't drop the
        // text early.
        ASSERT_GT(err.size(), 900u);
        ASSERT_LE(err.size(), 1024u);
        ASSERT_EQ(err.substr(err.size() - 3), "...");
        // What lies between the 15-byte prefix and the three dots. A text of 1023 bytes keeps
        // 1005, which is 335 whole three-byte characters but would split a two-byte one.
        const std::string kept = err.substr(prefix.size(), err.size() - prefix.size() - 3);
        EXPECT_EQ(kept.size() % std::strlen(unit), 0u) << "a character was cut";
        // Rebuilds the expected text from whole units up to the same length, so a changed byte in
        // the middle is noticed as well as a bad end.
        EXPECT_EQ(kept, [&] {
            std::string whole;
            while (whole.size() < kept.size()) whole += unit;
            return whole;
        }());
    }
    EXPECT_EQ(lua.Run("Counter.Throw('short')"), "Counter.Throw: short");
}

TEST_F(BindingTest, StaticMembers) {
    // Earlier tests in the same process have raised the count, and the check for 2 below needs a
    // known start.
    Counter::s_created = 0;
    EXPECT_EQ(lua.Eval<int>("Counter.Twice(21)"), 42);
    EXPECT_EQ(lua.Run("local a, b = Counter(), Counter()"), "");
    EXPECT_EQ(lua.Eval<int>("Counter.created"), 2);
    EXPECT_EQ(lua.Run("Counter.created = 40"), "");
    EXPECT_EQ(Counter::s_created, 40);
    EXPECT_EQ(lua.Eval<int>("Counter.limit"), 99);
    EXPECT_NE(lua.Run("Counter.limit = 1").find("Counter.limit is read-only"), std::string::npos);
    EXPECT_EQ(lua.Eval<int>("Counter.VERSION"), 3);
}

TEST_F(BindingTest, ValueTypesCopyAndOperate) {
    EXPECT_EQ(lua.Eval<float>("(Vec2(1, 2) + Vec2(10, 20)).y"), 22.0f);
    // These are two separate objects, so plain Lua equality would say false. The result comes from
    // the bound __eq.
    EXPECT_TRUE(lua.Eval<bool>("Vec2(1, 2) == Vec2(1, 2)").value());
    // Pushed by value: a copy, never an alias of the C++ object.
    Vec2 v{3, 4};
    script::Push(lua.L(), v);
    lua_setglobal(lua.L(), "v");
    EXPECT_EQ(lua.Run("v.x = 100"), "");
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(lua.Eval<Vec2>("v")->x, 100.0f);
}

TEST_F(BindingTest, InheritanceAndVirtualDispatch) {
    // Who was bound as Base::Who. Calling it through that member pointer still dispatches
    // virtually, so the override answers.
    EXPECT_EQ(lua.Eval<std::string>("Derived():Who()"), "derived");
    EXPECT_EQ(lua.Eval<int>("Derived():BaseOnly() + Derived():DerivedOnly()"), 3);
    EXPECT_EQ(lua.Eval<int>("Derived().level"), 3);
    EXPECT_EQ(lua.Eval<std::string>("Base.WhoOf(Derived())"), "derived");
    // Derived registers no WhoOf. The static is found through its base class, and the argument may
    // be any Base.
    EXPECT_EQ(lua.Eval<std::string>("Derived.WhoOf(Base())"), "base");
    EXPECT_TRUE(lua.Eval<bool>("Base().DerivedOnly == nil").value());
}

TEST_F(BindingTest, EnumsAreNumbers) {
    EXPECT_EQ(lua.Eval<int>("Mode.Fast"), 9);
    EXPECT_EQ(lua.Eval<Mode>("Mode.Slow"), Mode::Slow);
}

TEST_F(BindingTest, ContainersAsTables) {
    script::Push(lua.L(), std::vector<std::string>{"a", "b", "c"});
    lua_setglobal(lua.L(), "arr");
    // The first and third elements and the length are joined to "ac3", which shows that the table
    // counts from 1 as Lua expects.
    EXPECT_EQ(lua.Eval<std::string>("arr[1] .. arr[3] .. #arr"), "ac3");
    EXPECT_EQ(lua.Eval<std::vector<int>>("{4, 5, 6}"), (std::vector<int>{4, 5, 6}));
    auto m = lua.Eval<std::map<std::string, int>>("{a = 1, b = 2}");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at("b"), 2);
    // One element of the wrong type fails the whole conversion and no partial vector comes back.
    // The error names the element by its Lua index, so 'x' is number 2.
    EXPECT_FALSE(lua.Eval<std::vector<int>>("{1, 'x'}"));
    EXPECT_NE(lua.LastError().find("element 2"), std::string::npos) << lua.LastError();
}

}  // namespace
