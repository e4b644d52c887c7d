// Kept event-id strings must be the very strings a fresh push gives, for
// every text, after evictions, and never carried into another state.

#include "script/StringRefCache.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StringRefCacheTest : public ::testing::Test {
protected:
    void Reopen() {
        lua.Reopen();
        L = lua.L();
    }
    // The cache's push against lua_pushlstring: one value, same stack.
    void ExpectSame(const std::string& text) {
        const int base = lua_gettop(L);
        cache.Push(L, text);
        ASSERT_EQ(lua_gettop(L), base + 1) << text;
        lua_pushlstring(L, text.data(), text.size());
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << text;
        size_t n = 0;
        const char* got = lua_tolstring(L, -2, &n);
        EXPECT_EQ(std::string(got, n), text);
        lua_settop(L, base);
    }

    support::LuaFixture lua;
    lua_State* L = lua.L();
    script::StringRefCache cache;
};

// Texts of one length differing in one byte at each position, texts with
// NULs, the empty text and texts past the kept length, more of them than
// the cache keeps, each pushed several times in two orders.
TEST_F(StringRefCacheTest, PushesTheSameStringAsAFreshPush) {
    std::vector<std::string> texts = {"", "UI_CLICK", std::string("a\0b", 3), std::string(200, 'x'),
                                      std::string(script::StringRefCache::kMaxLength, 'y')};
    for (size_t len : {1, 3, 4, 7, 8, 9, 16, 17}) {
        texts.push_back(std::string(len, 'a'));
        for (size_t at = 0; at < len; ++at) {
            std::string t(len, 'a');
            t[at] = 'b';
            texts.push_back(t);
        }
    }
    ASSERT_GT(texts.size(), 3 * script::StringRefCache::kEntries);
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& t : texts) ExpectSame(t);
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) ExpectSame(*it);
        // A few texts again and again, as events repeat.
        for (int i = 0; i < 20; ++i) ExpectSame(texts[static_cast<size_t>(i) % 3]);
    }
}

TEST_F(StringRefCacheTest, KeepsTheRegistryBounded) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    size_t lenAfterFirst = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 100; ++i) {
            cache.Push(L, "id" + std::to_string(pass * 100 + i));
            lua_pop(L, 1);
        }
        const size_t len = lua_objlen(L, LUA_REGISTRYINDEX);
        if (pass == 0)
            lenAfterFirst = len;
        else
            EXPECT_EQ(len, lenAfterFirst);
    }
}

TEST_F(StringRefCacheTest, StartsAgainForANewState) {
    for (const char* t : {"A", "B", "C"}) ExpectSame(t);
    // The new state may sit at the old address; its registry slots hold
    // other values.
    Reopen();
    for (int i = 0; i < 20; ++i) {
        lua_pushboolean(L, 1);
        luaL_ref(L, LUA_REGISTRYINDEX);
    }
    for (const char* t : {"A", "B", "C"}) ExpectSame(t);
}

}  // namespace
