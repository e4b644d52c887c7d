// The cache of split names must find exactly what a fresh lookup finds, on
// the first use of a name and on every later one, however the scripts rebind
// their globals in between, and must never carry keys into another state.

#include "script/CallByName.h"
#include "script/MemoryBudget.h"
#include "script/NameKeyCache.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kScript = R"(
    function f() return 1 end
    num = 5
    mod = { f = function() return 2 end, num = 3, inner = { g = function() return 4 end } }
    proxy = setmetatable({}, { __index = function(t, k) if k == "f" then return f end end })
    bad = setmetatable({}, { __index = function() error("boom") end })
    callable = setmetatable({}, { __call = function() return 6 end })
)";

const std::vector<std::string> kNames = {
    "f",    "mod.f", "mod.inner.g", "mod.missing", "missing.f", "mod.num",  "num.x",         "mod..f", ".f",
    "mod.", "",      "proxy.f",     "proxy.g",     "bad.f",     "callable", "mod.inner.g.h",
};

class NameKeyCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Run(kScript); }
    void Run(const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }

    // The cache against a fresh lookup: same outcome, same value, same stack.
    void ExpectSame(const std::string& name, bool keepChain) {
        const int base = lua_gettop(L);
        std::string freshError, cachedError;
        const script::Lookup fresh = script::PushByName(L, name, &freshError, keepChain);
        const int freshTop = lua_gettop(L);
        const script::Lookup cached = cache.Push(L, name, &cachedError, keepChain);
        const int cachedTop = lua_gettop(L);
        EXPECT_EQ(static_cast<int>(cached), static_cast<int>(fresh)) << name;
        EXPECT_EQ(cachedTop - freshTop, freshTop - base) << name;
        if (cachedTop > freshTop && freshTop > base) {
            EXPECT_TRUE(lua_rawequal(L, freshTop, cachedTop)) << name;
        }
        EXPECT_EQ(cachedError.empty(), freshError.empty()) << name;
        lua_settop(L, base);
    }
    void ExpectAllSame() {
        for (bool keepChain : {false, true}) {
            for (int round = 0; round < 2; ++round) {
                for (const std::string& name : kNames) ExpectSame(name, keepChain);
            }
        }
    }

    support::LuaFixture lua;
    lua_State* L = lua.L();
    script::NameKeyCache cache;
};

TEST_F(NameKeyCacheTest, FindsWhatAFreshLookupFinds) {
    ExpectAllSame();
    lua_settop(L, 0);
    EXPECT_EQ(cache.Push(L, "mod.inner.g"), script::Lookup::Found);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 4);
}

TEST_F(NameKeyCacheTest, FollowsRebindingOfGlobalsAndTables) {
    ExpectAllSame();
    // Functions, whole tables and the kinds of values all change under the cache.
    Run("mod = { f = function() return 20 end, num = function() return 30 end }");
    Run("f = nil; num = { x = function() return 50 end }; proxy = {}; bad = { f = f }");
    ExpectAllSame();
    lua_settop(L, 0);
    ASSERT_EQ(cache.Push(L, "mod.f"), script::Lookup::Found);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 20);
    lua_settop(L, 0);
    EXPECT_EQ(cache.Push(L, "mod.inner.g"), script::Lookup::NotFound);
    EXPECT_EQ(cache.Push(L, "f"), script::Lookup::NotFound);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(NameKeyCacheTest, ManyNamesStayRightAndKeepTheRegistryBounded) {
    std::vector<std::string> names;
    for (size_t i = 0; i < 3 * script::NameKeyCache::kEntries; ++i) {
        const std::string n = "t" + std::to_string(i);
        Run(("t" + std::to_string(i) + " = { v = function() return " + std::to_string(i) + " end }").c_str());
        names.push_back(n + ".v");
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    size_t refsAfterFirstPass = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(cache.Push(L, names[i]), script::Lookup::Found) << names[i];
            lua_call(L, 0, 1);
            EXPECT_EQ(lua_tointeger(L, -1), static_cast<lua_Integer>(i)) << names[i];
            lua_pop(L, 1);
        }
        // Evicted entries give their registry slots back: the registry's
        // length stops growing after the first pass.
        const size_t len = lua_objlen(L, LUA_REGISTRYINDEX);
        if (pass == 0) {
            refsAfterFirstPass = len;
        } else {
            EXPECT_LE(len, refsAfterFirstPass);
        }
        // The cache's own table holds the parts of the names it keeps and
        // the traceback handler, no more.
        cache.PushTable(L);
        size_t held = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++held;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        EXPECT_EQ(held, 2 * script::NameKeyCache::kEntries + 1);
    }
}

TEST_F(NameKeyCacheTest, StartsAgainForANewState) {
    ExpectAllSame();
    // The new state may well sit at the old address; its registry does not
    // hold the old keys.
    lua.Reopen();
    L = lua.L();
    Run("mod = { f = function() return 7 end }");
    for (int i = 0; i < 50; ++i) {
        lua_pushboolean(L, 1);
        luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_settop(L, 0);
    ASSERT_EQ(cache.Push(L, "mod.f"), script::Lookup::Found);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_settop(L, 0);
    EXPECT_EQ(cache.Push(L, "mod.inner.g"), script::Lookup::NotFound);
}

// Placing the cache's table in the registry's array part (a forced rehash
// of the registry) leaves every reference the state made before as it was,
// free slots included, and adds nothing but that one table (in a free slot).
TEST_F(NameKeyCacheTest, PlacingItsTableLeavesTheRegistryAsItWas) {
    std::vector<int> refs;
    for (int i = 0; i < 300; ++i) {
        lua_pushinteger(L, 1000 + i);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    std::vector<int> freed;
    for (size_t i = 0; i < refs.size(); i += 3) {
        luaL_unref(L, LUA_REGISTRYINDEX, refs[i]);
        freed.push_back(refs[i]);
    }
    const auto entries = [this] {
        int n = 0, negative = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
            lua_pop(L, 1);
            ++n;
            if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) < 0) ++negative;
        }
        return std::make_pair(n, negative);
    };
    // What any cache adds for itself: the state's record and its handler.
    script::LifeOf(L);
    script::PushTracebackHandler(L);
    lua_settop(L, 0);
    const auto before = entries();
    ASSERT_EQ(cache.Push(L, "mod.f"), script::Lookup::Found);
    lua_settop(L, 0);
    const auto after = entries();
    EXPECT_EQ(after.second, 0);
    // The table took one freed slot.
    EXPECT_EQ(after.first, before.first);
    for (size_t i = 0; i < refs.size(); ++i) {
        if (i % 3 == 0) continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, refs[i]);
        EXPECT_EQ(lua_tointeger(L, -1), static_cast<lua_Integer>(1000 + i)) << refs[i];
        lua_pop(L, 1);
    }
    // The other freed slots are handed out again before any new one.
    std::vector<int> again;
    for (size_t i = 1; i < freed.size(); ++i) {
        lua_pushboolean(L, 1);
        again.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    for (int r : again) EXPECT_LE(r, refs.back()) << r;
    lua_settop(L, 0);
    ASSERT_EQ(cache.Push(L, "mod.f"), script::Lookup::Found);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 2);
}

// Out of memory, the placement is given up, not the state: the reference
// is made and holds its value, and the registry keeps nothing of the try.
TEST(RefInArrayPartTest, OutOfMemoryGivesUpOnlyThePlacement) {
    lua_State* S = script::MemoryBudget::NewState(size_t{16} << 20);
    ASSERT_NE(S, nullptr);
    luaL_openlibs(S);
    // A registry whose forced rehash needs far more than will be left.
    int last = 0;
    for (int i = 0; i < 40000; ++i) {
        lua_pushboolean(S, 1);
        last = luaL_ref(S, LUA_REGISTRYINDEX);
    }
    // The slot the new reference takes without allocating.
    luaL_unref(S, LUA_REGISTRYINDEX, last);
    ASSERT_EQ(luaL_dostring(S, R"(
        pcall(function() while true do head = { next = head } end end)
        for i = 1, 100 do head = head.next end
        collectgarbage()
    )"),
              0);
    lua_newtable(S);
    lua_pushvalue(S, -1);
    const int ref = script::RefInArrayPart(S);
    EXPECT_EQ(ref, last);
    lua_rawgeti(S, LUA_REGISTRYINDEX, ref);
    EXPECT_TRUE(lua_rawequal(S, -1, -2));
    lua_settop(S, 0);
    int negative = 0;
    lua_pushnil(S);
    while (lua_next(S, LUA_REGISTRYINDEX) != 0) {
        lua_pop(S, 1);
        if (lua_type(S, -1) == LUA_TNUMBER && lua_tonumber(S, -1) < 0) ++negative;
    }
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(luaL_dostring(S, "head = nil; collectgarbage(); ok = 1"), 0);
    script::MemoryBudget::Close(S);
}

}  // namespace

// Names of one length that differ in a single byte, at every position, are
// told apart (the cache compares names a word at a time).
TEST_F(NameKeyCacheTest, NamesDifferingInOneByteStayApart) {
    std::vector<std::string> names;
    for (size_t len : {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24}) {
        names.push_back(std::string(len, 'a'));
        for (size_t at = 0; at < len; ++at) {
            std::string n(len, 'a');
            n[at] = 'b';
            names.push_back(n);
        }
    }
    for (size_t i = 0; i < names.size(); ++i)
        Run((names[i] + " = function() return " + std::to_string(i) + " end").c_str());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(cache.Push(L, names[i]), script::Lookup::Found) << names[i];
            lua_call(L, 0, 1);
            EXPECT_EQ(lua_tointeger(L, -1), static_cast<lua_Integer>(i)) << names[i];
            lua_pop(L, 1);
        }
    }
}
