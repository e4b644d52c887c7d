// Engine objects in scripts: one userdata per object, the most derived class,
// nil once destroyed, clear errors when a destroyed handle is used; value and
// shared holders; references and callbacks refused after their state closes.

#include "engine/Object.h"
#include "script/Class.h"
#include "script/Value.h"
#include "support/LogCapture.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

// An engine object that a test can mark destroyed through Kill while an engine::Ref still holds
// it, so the handle's reaction is tested apart from the freeing of memory. Id returns 11 and
// Special::Extra 22, so a script's result shows which method ran.
class Thing : public engine::Object {
public:
    explicit Thing(std::string name = "thing") : Object(std::move(name)) {}
    void Kill() { MarkDestroyed(); }
    int Id() const { return 11; }
};

class Special : public Thing {
public:
    Special() : Thing("special") {}
    int Extra() const { return 22; }
};

// Hands the same object to scripts both as a raw pointer and as a counted reference. IsMissing
// reports what C++ receives for a script argument, null included.
struct Holder {
    engine::Ref<Thing> kept;
    Thing* Get() const { return kept.get(); }
    engine::Ref<Thing> GetRef() const { return kept; }
    bool IsMissing(Thing* t) const { return t == nullptr; }
};

struct Shared {
    std::string tag = "s";
};
// Filled by Shared.Keep from a script. It outlives the fixture, so TearDown resets it before the
// next test.
std::shared_ptr<Shared> g_keptShared;

class HandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua_State* L = lua.L();
        script::Class<Thing>(L, "Thing").Constructor<>().Method("Id", &Thing::Id).Property("name", &Thing::GetName);
        script::Class<Special>(L, "Special").Base<Thing>().Method("Extra", &Special::Extra);
        script::Class<Holder>(L, "Holder")
            .Method("Get", &Holder::Get)
            .Method("GetRef", &Holder::GetRef)
            .Method("IsMissing", &Holder::IsMissing);
        script::Class<Shared>(L, "Shared")
            .Constructor<>()
            .Field("tag", &Shared::tag)
            .StaticMethod("Keep", [](std::shared_ptr<Shared> s) { g_keptShared = std::move(s); });
        script::Push(L, &holder);
        lua_setglobal(L, "holder");
    }
    void TearDown() override { g_keptShared.reset(); }

    // Declared before lua and so destroyed after it: SetUp gives the state this member's address,
    // which must stay valid until the state has closed.
    Holder holder;
    support::LuaFixture lua;
};

TEST_F(HandleTest, OneUserdataPerObject) {
    holder.kept = engine::MakeRef<Thing>();
    // rawequal skips any __eq metamethod, so only one and the same userdata passes. The table key
    // below relies on the same raw identity.
    EXPECT_TRUE(lua.Eval<bool>("rawequal(holder:Get(), holder:GetRef())").value());
    EXPECT_EQ(lua.Run("seen = {}; seen[holder:Get()] = 'yes'"), "");
    EXPECT_EQ(lua.Eval<std::string>("seen[holder:GetRef()]"), "yes");
}

TEST_F(HandleTest, PushedAsMostDerivedClass) {
    // The static type is Thing here and in Holder::Get, so Extra is reachable only if the push
    // looks at the object's dynamic type.
    holder.kept = engine::Ref<Thing>(new Special());
    EXPECT_EQ(lua.Eval<int>("holder:Get():Extra()"), 22);
    EXPECT_EQ(lua.Eval<int>("holder:Get():Id()"), 11);
}

TEST_F(HandleTest, DestroyedObjectsReadAsNil) {
    holder.kept = engine::MakeRef<Thing>("doomed");
    EXPECT_EQ(lua.Run("h = holder:Get()"), "");
    EXPECT_EQ(lua.Eval<std::string>("h.name"), "doomed");
    // holder.kept still owns the object after this, so the checks below see a marked object rather
    // than a freed one.
    holder.kept->Kill();
    EXPECT_TRUE(lua.Eval<bool>("holder:Get() == nil").value());
    EXPECT_TRUE(lua.Eval<bool>("holder:GetRef() == nil").value());
    // An old handle passed back counts as missing ...
    EXPECT_TRUE(lua.Eval<bool>("holder:IsMissing(h)").value());
    // ... and any use of it is a clear error, never a crash.
    EXPECT_NE(lua.Run("return h:Id()").find("Thing.Id: bad self (Thing expected, got a destroyed Thing"),
              std::string::npos)
        << lua.LastError();
    EXPECT_NE(lua.Run("return h.name").find("destroyed"), std::string::npos) << lua.LastError();
    EXPECT_EQ(lua.Eval<std::string>("tostring(h)"), "Thing (destroyed)");
}

TEST_F(HandleTest, ScriptObjectKeepsEngineObjectAlive) {
    EXPECT_EQ(lua.Run("made = Thing()"), "");
    engine::Ref<Thing> fromLua = *lua.Eval<engine::Ref<Thing>>("made");
    ASSERT_TRUE(fromLua);
    // An exact count also shows that neither the push nor the conversion left an extra reference
    // behind.
    EXPECT_EQ(fromLua->RefCount(), 2u);  // ours and the userdata's
    // Dropping the global leaves the userdata unreachable; its finalizer must then give back
    // exactly one reference, taking the count from 2 to 1.
    EXPECT_EQ(lua.Run("made = nil; collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(fromLua->RefCount(), 1u);
}

TEST_F(HandleTest, SharedObjectsMayBeKeptByCpp) {
    // s is local, so once this run ends only g_keptShared is meant to hold the object through the
    // collection below.
    EXPECT_EQ(lua.Run("local s = Shared(); s.tag = 'mine'; Shared.Keep(s)"), "");
    ASSERT_TRUE(g_keptShared);
    EXPECT_EQ(g_keptShared->tag, "mine");
    EXPECT_EQ(lua.Run("collectgarbage()"), "");
    EXPECT_EQ(g_keptShared->tag, "mine");
    EXPECT_NE(lua.Run("Shared.Keep(holder)").find("Shared expected, got Holder"), std::string::npos) << lua.LastError();
}

TEST_F(HandleTest, ReferencesAreRefusedAfterClose) {
    EXPECT_EQ(lua.Run("t = {x = 5}; function f(n) hits = (hits or 0) + n end"), "");
    lua_getglobal(lua.L(), "t");
    // Pop takes the table off the stack, whereas Check leaves the function there, hence the
    // lua_pop after it.
    script::LuaRef table = script::LuaRef::Pop(lua.L());
    lua_getglobal(lua.L(), "f");
    auto fn = script::Stack<std::function<void(int)>>::Check(lua.L(), -1);
    lua_pop(lua.L(), 1);
    EXPECT_EQ(table.Get<int>("x"), 5);
    fn(2);
    EXPECT_EQ(lua.Eval<int>("hits"), 2);

    // table and fn both outlive the state from here on, and are destroyed only when the test body
    // ends.
    lua.Close();
    EXPECT_TRUE(table.IsRefused());
    EXPECT_EQ(table.Type(), LUA_TNONE);
    EXPECT_THROW(table.Get<int>("x"), script::Error);
    {
        support::LogCapture log;
        log.Attach();
        // A void callback has no result to report refusal with, so the log is checked, unlike Get
        // above, which throws.
        fn(3);  // refused with a warning, no crash
        EXPECT_EQ(log.Count(engine::LogType::Warning, "Lua function not called: its Lua state was closed"), 1)
            << log.Dump();
    }
    script::LuaRef copy = table;
    EXPECT_TRUE(copy.IsRefused());
}

TEST_F(HandleTest, TablesHeldFromCppCanBeReadWrittenAndWalked) {
    EXPECT_EQ(lua.Run("t = {10, 20, 30, name = 'x'}"), "");
    lua_getglobal(lua.L(), "t");
    script::LuaTable t(script::LuaRef::Pop(lua.L()));
    EXPECT_EQ(t.Length(), 3u);
    t.Set("added", 5);
    // Extends the array part with a text, which ForEach below meets under a number key and adds to
    // neither keys nor sum.
    t.Set(4, "four");
    EXPECT_EQ(lua.Eval<std::string>("t.added .. t[4]"), "5four");
    int sum = 0;
    std::vector<std::string> keys;
    t.ForEach([&](lua_State* L, int k, int v) {
        // The key's type is checked first because lua_tostring would turn a number key into a
        // string in place and upset the traversal.
        if (lua_type(L, k) == LUA_TSTRING)
            keys.push_back(lua_tostring(L, k));
        else if (lua_type(L, v) == LUA_TNUMBER)
            sum += static_cast<int>(lua_tonumber(L, v));
    });
    // Lua gives no order for string keys, so they are sorted before comparing.
    std::sort(keys.begin(), keys.end());
    // 10 + 20 + 30; the 5 stored under "added" is counted as a key, not summed.
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(keys, (std::vector<std::string>{"added", "name"}));
    EXPECT_EQ(lua_gettop(lua.L()), 0);
    EXPECT_THROW(t.Get<int>("name"), script::Error);  // a text, not a number
}

TEST_F(HandleTest, ValuesRoundTrip) {
    holder.kept = engine::MakeRef<Thing>("v");
    lua_State* L = lua.L();
    script::Value::Dict({{"n", 3}, {"s", "x"}, {"o", holder.kept}, {"a", script::Value::Array({1, 2})}}).Push(L);
    lua_setglobal(L, "d");
    // Pieces in order: "x", 3, "v", the array's length 2 and its second element 2.
    EXPECT_EQ(lua.Eval<std::string>("d.s .. d.n .. d.o.name .. #d.a .. d.a[2]"), "x3v22");
    auto back = lua.Eval<script::Value>("d.o");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AsObject().get(), holder.kept.get());
    auto table = lua.Eval<script::Value>("d");
    // A script table comes back as a reference to the Lua table, read through AsLua.
    ASSERT_TRUE(table && table->AsLua());
    EXPECT_EQ(table->AsLua()->Get<int>("n"), 3);
    EXPECT_EQ(lua.Eval<script::Value>("2.5")->AsNumber(), 2.5);
    EXPECT_EQ(lua.Eval<script::Value>("7")->GetKind(), script::Value::Kind::Integer);
}

// Assignment between every pair of kinds (numbers of one kind take a short
// cut) leaves a copy equal to its source, and the source unchanged.
TEST_F(HandleTest, ValuesAssignAcrossKinds) {
    using script::Value;
    // Integers and fractions appear twice with different values, so assignment within one kind
    // must really replace the number, as in 7 <- -3.
    const std::vector<Value> kinds = {Value(),    Value(true), Value(7),   Value(-3),
                                      Value(2.5), Value(0.25), Value("t"), Value::Array({1, 2})};
    auto same = [](const Value& a, const Value& b) {
        return a.GetKind() == b.GetKind() && a.Describe() == b.Describe();
    };
    for (const Value& from : kinds) {
        for (const Value& to : kinds) {
            Value v = to;
            v = from;
            EXPECT_TRUE(same(v, from)) << to.Describe() << " <- " << from.Describe();
            // alias names v itself, so this is self-assignment: releasing the old contents before
            // copying would lose a text or an array.
            const Value& alias = v;
            v = alias;
            EXPECT_TRUE(same(v, from)) << from.Describe();
        }
    }
}

}  // namespace
