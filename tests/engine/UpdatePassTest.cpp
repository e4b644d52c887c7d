// The per-frame passes read each component's live flag when its turn comes:
// what a hook does to another component during a pass (disable, enable,
// destroy, add) must show in that same pass exactly as the component's own
// flags say, whatever sorting and compaction moved the entries before.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SwitchableComponent.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;
int g_freed = 0;

class Stepper : public SwitchableComponent {
public:
    std::string tag;
    int order = 0;
    std::function<void()> onUpdate;
    ~Stepper() override { ++g_freed; }
    int GetExecutionOrder() const override { return order; }
    void Update() override {
        g_calls.push_back(tag);
        if (onUpdate) onUpdate();
    }
};

// Overrides only the late hook.
class LateOnly : public SwitchableComponent {
public:
    void LateFrame() override { g_calls.push_back("late"); }
};

// Its Update is private: the pass learns that it is used by calling it.
class PrivateUpdate : public SwitchableComponent {
    void Update() override { g_calls.push_back("private"); }
};

class Nothing : public SwitchableComponent {};

class UpdatePassTest : public support::EngineHarness {
public:
    void SetUp() override {
        EngineHarness::SetUp();
        g_calls.clear();
        g_freed = 0;
        go = GameObject::Create("host");
    }
    void TearDown() override {
        // The hooks capture this fixture's handles: let them go first.
        for (auto& s : steps)
            if (s.get()) s->onUpdate = nullptr;
        steps.clear();
        go.reset();
        EngineHarness::TearDown();
    }
    Stepper* Add(const std::string& tag, int order = 0) {
        Ref<Stepper> s = go->AddComponent<Stepper>();
        s->tag = tag;
        s->order = order;
        steps.push_back(s);
        return s.get();
    }
    std::vector<std::string> Frame() {
        g_calls.clear();
        Step();
        return g_calls;
    }

    Ref<GameObject> go;
    std::vector<Ref<Stepper>> steps;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(UpdatePassTest, ExecutionOrderHoldsAcrossFramesAndLateAdditions) {
    Add("b", 5);
    Add("a", -5);
    EXPECT_EQ(Frame(), (Calls{"a", "b"}));
    Add("c", 0);   // starts next frame, sorted between a and b
    Add("z", 99);  // already last
    Add("first", -100);
    EXPECT_EQ(Frame(), (Calls{"first", "a", "c", "b", "z"}));
    EXPECT_EQ(Frame(), (Calls{"first", "a", "c", "b", "z"}));
}

// After sorting and compaction moved entries, switching one component must
// switch that one and no other.
TEST_F(UpdatePassTest, FlagsFollowTheirComponentAfterEntriesMoved) {
    Stepper* b = Add("b", 5);
    Add("a", -5);
    Frame();
    Add("first", -100);  // sorted in front: every entry moves
    Stepper* d = Add("d", 10);
    Frame();
    GameObject::DestroyImmediate(steps[1]);  // "a": compaction moves the rest
    EXPECT_EQ(Frame(), (Calls{"first", "b", "d"}));
    b->SetEnabled(false);
    EXPECT_EQ(Frame(), (Calls{"first", "d"}));
    b->SetEnabled(true);
    d->SetEnabled(false);
    EXPECT_EQ(Frame(), (Calls{"first", "b"}));
}

TEST_F(UpdatePassTest, WhatAHookDoesToOthersShowsInTheSamePass) {
    struct Case {
        const char* what;
        std::function<void(UpdatePassTest&)> act;  // run by "first" inside its Update
        Calls thisFrame, nextFrame;
    };
    const std::vector<Case> cases = {
        {"disable a later one", [](UpdatePassTest& t) { t.steps[1]->SetEnabled(false); }, Calls{"first", "last"},
         Calls{"first", "last"}},
        {"destroy a later one now", [](UpdatePassTest& t) { GameObject::DestroyImmediate(t.steps[1]); },
         Calls{"first", "last"}, Calls{"first", "last"}},
        {"destroy a later one at the frame's end", [](UpdatePassTest& t) { GameObject::Destroy(t.steps[1]); },
         Calls{"first", "mid", "last"}, Calls{"first", "last"}},
        {"deactivate the object", [](UpdatePassTest& t) { t.go->SetActive(false); }, Calls{"first"}, Calls{}},
        {"add a component", [](UpdatePassTest& t) { t.Add("new", -1000); }, Calls{"first", "mid", "last"},
         Calls{"new", "first", "mid", "last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& s : steps)
            if (s.get()) s->onUpdate = nullptr;
        steps.clear();
        if (go.get()) GameObject::DestroyImmediate(go);
        go = GameObject::Create("host");
        Stepper* first = Add("first", -10);
        Add("mid", 0);
        Add("last", 10);
        Frame();
        bool once = true;
        first->onUpdate = [this, &c, &once] {
            if (!once) return;
            once = false;
            c.act(*this);
        };
        EXPECT_EQ(Frame(), c.thisFrame);
        EXPECT_EQ(Frame(), c.nextFrame);
        first->onUpdate = nullptr;
    }
}

TEST_F(UpdatePassTest, AComponentMayDisableAndDestroyItselfInsideItsUpdate) {
    Stepper* a = Add("a");
    Add("b");
    Frame();
    a->onUpdate = [a] { a->SetEnabled(false); };
    EXPECT_EQ(Frame(), (Calls{"a", "b"}));
    EXPECT_EQ(Frame(), (Calls{"b"}));
    a->onUpdate = nullptr;
    a->SetEnabled(true);
    EXPECT_EQ(Frame(), (Calls{"a", "b"}));
    a->onUpdate = [this] { GameObject::DestroyImmediate(steps[0]); };
    EXPECT_EQ(Frame(), (Calls{"a", "b"}));
    EXPECT_EQ(Frame(), (Calls{"b"}));
}

// A pass keeps no handle to what left it: a destroyed component is freed
// even when it was disabled and so never reached again by the pass.
TEST_F(UpdatePassTest, ADestroyedDisabledComponentIsFreed) {
    Stepper* a = Add("a");
    Frame();
    a->SetEnabled(false);
    Frame();
    GameObject::DestroyImmediate(steps[0]);
    steps.clear();
    Frame();
    EXPECT_EQ(g_freed, 1);
}

TEST_F(UpdatePassTest, HooksATypeLeavesAloneAreKnownFromItsDeclarations) {
    const uint32_t all = 0xF;
    EXPECT_EQ(ComponentRegistry::TypeOf<Nothing>().unusedHooks, all);
    EXPECT_EQ(ComponentRegistry::TypeOf<Stepper>().unusedHooks, all & ~(1u << uint32_t(FrameHook::Update)));
    EXPECT_EQ(ComponentRegistry::TypeOf<LateOnly>().unusedHooks, all & ~(1u << uint32_t(FrameHook::LateFrame)));
    // Not visible from outside: counted as used.
    EXPECT_EQ(ComponentRegistry::TypeOf<PrivateUpdate>().unusedHooks, all & ~(1u << uint32_t(FrameHook::Update)));

    go->AddComponent<LateOnly>();
    go->AddComponent<PrivateUpdate>();
    go->AddComponent<Nothing>();
    Frame();
    EXPECT_EQ(Frame(), (Calls{"private", "late"}));
}

// The lifecycle hooks the same way: the engine skips the base versions, and
// calls a hook declared anywhere between, even privately.
namespace {
class WakesAndLeaves : public SwitchableComponent {
public:
    void Awake() override { g_calls.push_back("awake"); }

private:
    void OnDisable() override { g_calls.push_back("disable"); }
};
class AlsoSeesItGo : public WakesAndLeaves {
public:
    void OnDestroy() override { g_calls.push_back("destroy"); }
};
}  // namespace

TEST_F(UpdatePassTest, LifecycleHooksATypeLeavesAloneAreSkippedAndTheOthersCalled) {
    const uint32_t all = 0x1F;
    auto bit = [](LifeHook h) { return 1u << uint32_t(h); };
    EXPECT_EQ(ComponentRegistry::TypeOf<Nothing>().quietHooks, all);
    EXPECT_EQ(ComponentRegistry::TypeOf<WakesAndLeaves>().quietHooks,
              all & ~bit(LifeHook::Awake) & ~bit(LifeHook::OnDisable));
    EXPECT_EQ(ComponentRegistry::TypeOf<AlsoSeesItGo>().quietHooks,
              all & ~bit(LifeHook::Awake) & ~bit(LifeHook::OnDisable) & ~bit(LifeHook::OnDestroy));

    g_calls.clear();
    Ref<GameObject> other = GameObject::Create("other");
    other->AddComponent<AlsoSeesItGo>();
    other->AddComponent<Nothing>();
    EXPECT_EQ(g_calls, (Calls{"awake"}));
    Frame();
    g_calls.clear();
    GameObject::DestroyImmediate(other);
    EXPECT_EQ(g_calls, (Calls{"disable", "destroy"}));
}

// What a pass reads of a small component (its vtable pointer, live flag and
// first field of its own) lies within 64 bytes: the base leaves 8 of them.
namespace {
class OneField : public SwitchableComponent {
public:
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};
}  // namespace

TEST(ComponentLayout, ASmallComponentFitsOneCacheLine) {
    EXPECT_LE(sizeof(SwitchableComponent), 56u);
    EXPECT_EQ(sizeof(OneField), 64u);
}

// ... and starts on one (how freed blocks are reused decides which line:
// the pool's own tests pin that they pack one after another).
TEST_F(UpdatePassTest, ComponentsOfOneLineStartOnALine) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "plain allocations under AddressSanitizer";
    std::vector<Ref<GameObject>> objects;
    for (int i = 0; i < 32; ++i) {
        objects.push_back(GameObject::Create("line"));
        Ref<OneField> c = objects.back()->AddComponent<OneField>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.raw()) % 64, 0u) << i;
    }
}

// Entries leave a pass by compaction only as far as needed: the count of
// leaving entries matches what the pass drops, whichever way they go.
TEST_F(UpdatePassTest, EveryLeavingEntryGoesAndTheRestStayInOrder) {
    for (int i = 0; i < 12; ++i) Add(std::string(1, static_cast<char>('a' + i)), i);
    go->AddComponent<Nothing>();  // drops out of every pass on its first frame
    Frame();
    // Destroyed ones at the front, the middle and the end, one of them
    // disabled first, and one destroyed twice.
    steps[5]->SetEnabled(false);
    for (int gone : {0, 5, 6, 11}) GameObject::DestroyImmediate(steps[static_cast<size_t>(gone)]);
    GameObject::DestroyImmediate(steps[6]);
    EXPECT_EQ(Frame(), (Calls{"b", "c", "d", "e", "h", "i", "j", "k"}));
    steps.clear();
    Frame();
    EXPECT_EQ(g_freed, 4);  // no entry kept a destroyed one alive
    EXPECT_EQ(Frame(), (Calls{"b", "c", "d", "e", "h", "i", "j", "k"}));
}
