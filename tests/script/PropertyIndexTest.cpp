// Properties found by the identity of their key: the table against a plain
// map, and what scripts see across states, inheritance and re-registration.

#include "script/Class.h"
#include "script/PropertyIndex.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Random adds, replacements and removals by owner, each followed by a look-up
// of every key ever used (present or not) in both.
TEST(PropertyIndexTable, AgreesWithAPlainMap) {
    struct Ref {
        const void* value;
        const void* owner;
    };
    std::mt19937 rng(7);
    script::PropertyIndex index;
    std::unordered_map<const void*, Ref> ref;
    std::vector<const void*> keys;
    // Aligned like the interpreter's objects, clustered so that homes collide.
    for (uintptr_t i = 1; i <= 400; ++i) keys.push_back(reinterpret_cast<const void*>(i * 16));
    const void* owners[] = {&rng, &index, &ref};
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 10);
        if (op < 8) {
            const void* key = keys[rng() % keys.size()];
            const void* value = keys[rng() % keys.size()];
            const void* owner = owners[rng() % 3];
            index.Add(key, value, owner);
            ref[key] = Ref{value, owner};
        } else {
            const void* owner = owners[rng() % 3];
            index.RemoveOwner(owner);
            std::erase_if(ref, [owner](const auto& e) { return e.second.owner == owner; });
        }
        ASSERT_EQ(index.Size(), ref.size()) << "step " << step;
        for (const void* key : keys) {
            auto it = ref.find(key);
            ASSERT_EQ(index.Find(key), it == ref.end() ? nullptr : it->second.value) << "step " << step;
        }
    }
    EXPECT_EQ(index.Find(nullptr), nullptr);
}

struct Tag {
    int tag = 1;
};
struct Sized {
    int size = 0;
    int GetSize() const { return size; }
    void SetSize(int v) { size = v; }
};
// Sized sits after Tag, so a Boxed seen as a Sized is another address.
struct Boxed : Tag, Sized {
    int Size() const { return -1; }
};

void RegisterSized(lua_State* L) {
    script::Class<Sized>(L, "Sized").Constructor<>().Property("Size", &Sized::GetSize, &Sized::SetSize);
}

TEST(PropertyIndexScripts, StatesOpenAtOnceAndClosedKeepTheirOwnProperties) {
    const size_t before = script::ClassOf<Sized>().properties.Size();
    {
        support::LuaFixture a, b;
        RegisterSized(a.L());
        RegisterSized(b.L());
        EXPECT_EQ(a.Run("s = Sized() s.Size = 3"), "");
        EXPECT_EQ(b.Run("s = Sized() s.Size = 4"), "");
        EXPECT_EQ(a.Eval<int>("s.Size"), 3);
        EXPECT_EQ(b.Eval<int>("s.Size"), 4);
        {
            support::LuaFixture c;
            RegisterSized(c.L());
            // Registered twice in one state: the second filing replaces the first.
            RegisterSized(c.L());
            EXPECT_EQ(c.Eval<int>("(function() local s = Sized() s.Size = 5 return s.Size end)()"), 5);
            EXPECT_EQ(script::ClassOf<Sized>().properties.Size(), before + 3);
        }
        // c's entries went with c; a and b read theirs as before.
        EXPECT_EQ(script::ClassOf<Sized>().properties.Size(), before + 2);
        EXPECT_EQ(a.Eval<int>("s.Size"), 3);
        EXPECT_EQ(b.Eval<int>("s.Size"), 4);
        EXPECT_NE(a.Run("s.Size = 'x'").find("Sized.Size: bad value (number expected, got string)"), std::string::npos);
    }
    EXPECT_EQ(script::ClassOf<Sized>().properties.Size(), before);
}

TEST(PropertyIndexScripts, InheritedPropertiesReadTheBaseAndMethodsHideThem) {
    support::LuaFixture lua;
    RegisterSized(lua.L());
    script::Class<Boxed>(lua.L(), "Boxed").Base<Sized>().Constructor<>().Field("tag", &Tag::tag);
    EXPECT_EQ(lua.Run("b = Boxed() b.Size = 6"), "");
    EXPECT_EQ(lua.Eval<int>("b.Size"), 6);
    // Written through the base part of the object, not its first bytes (Tag).
    EXPECT_EQ(lua.Eval<int>("b.tag"), 1);
    // A method registered later under the same name hides the property.
    script::Class<Boxed>(lua.L(), "Boxed").Method("Size", &Boxed::Size);
    EXPECT_EQ(lua.Eval<int>("b:Size()"), -1);
    EXPECT_NE(lua.Run("b.Size = 1").find("Boxed: cannot assign to method 'Size'"), std::string::npos);
    // A property added when the class is opened again is served at once.
    script::Class<Sized>(lua.L(), "Sized").Property("Twice", [](const Sized& s) { return 2 * s.size; });
    EXPECT_EQ(lua.Eval<int>("(function() local s = Sized() s.Size = 4 return s.Twice end)()"), 8);
}

}  // namespace
