/*
 * Checks in which order and in which frame the engine calls component hooks, and what handles read
 * once an object is destroyed. Tracer components append one line per hook to a shared trace; a
 * test changes something, runs frames with Step, then compares the lines gathered since the last
 * Take with an exact list. Optional callbacks run inside hooks, so tests can add, destroy or throw
 * in the middle of a frame. Later tests use small components of their own to count freed memory,
 * updates, messages and deactivation calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SwitchableComponent.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

using Trace = std::vector<std::string>;
// Shared by all tracers so that calls on different objects land in one ordered list. It outlives
// each test, which is why SetUp clears it.
Trace g_trace;

// Records every hook as "<tag>.<Hook>"; optional actions run inside hooks.
class Tracer : public SwitchableComponent {
public:
    // Read each time a hook runs, so a new tag affects later lines only. The default "t" is the
    // prefix Retag searches for.
    std::string tag = "t";
    // Each runs after its hook's own line is pushed, so whatever it triggers is traced behind that
    // line.
    std::function<void(Tracer&)> onAwake, onStart, onUpdate;
    int order = 0;

    int GetExecutionOrder() const override { return order; }
    void Awake() override {
        g_trace.push_back(tag + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { g_trace.push_back(tag + ".OnEnable"); }
    void Start() override {
        g_trace.push_back(tag + ".Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        g_trace.push_back(tag + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateFrame() override { g_trace.push_back(tag + ".LateFrame"); }
    void OnDisable() override { g_trace.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_trace.push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { g_trace.push_back(tag + (p ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { g_trace.push_back(tag + ".Quit"); }
    void OnSceneLoaded(int level) override { g_trace.push_back(tag + ".Level" + std::to_string(level)); }
};

// A second type, so registry-created scene components can trace too.
class SceneTracer : public Tracer {};

class LifecycleTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        g_trace.clear();
    }
    // AddComponent runs Awake and OnEnable before it returns if the object is active. On an
    // inactive object nothing has been traced yet, and only the tag changes.
    Ref<Tracer> Add(GameObject* go, std::string tag) {
        // Tag set inside Awake would be too late, so tag the trace afterwards.
        Ref<Tracer> t = go->AddComponent<Tracer>();
        Retag(t.get(), tag);
        return t;
    }
    // The component woke as "t"; rename those lines and the component.
    void Retag(Tracer* t, const std::string& tag) {
        // Searching backwards from position 0 is a starts-with test: "t.Awake" becomes "a.Awake",
        // while "first.Awake" stays. It renames every "t." line in the trace, so a tracer has to
        // be tagged before the next one wakes.
        for (auto& line : g_trace) {
            if (line.rfind("t.", 0) == 0) line = tag + line.substr(1);
        }
        t->tag = tag;
    }
    // Objects "a" and "b", each with a tracer that has run its first frame;
    // returns a's tracer.
    Ref<Tracer> StartedPair(Ref<GameObject>& a) {
        // The handle to b ends with this method; b itself stays in the scene and keeps updating,
        // which the destroy tests rely on.
        a = GameObject::Create("a");
        Ref<GameObject> b = GameObject::Create("b");
        Ref<Tracer> ta = Add(a.get(), "a");
        Add(b.get(), "b");
        Step();
        // Drops the Awake, OnEnable, Start and first-frame lines, so callers see only what
        // follows.
        Take();
        return ta;
    }
    // Swapping leaves the shared trace empty, so the next check covers only calls made after this
    // one.
    static Trace Take() {
        Trace t;
        t.swap(g_trace);
        return t;
    }
};

}  // namespace

TEST_F(LifecycleTest, AddComponentWakesInsideTheCallAndStartsBeforeFirstUpdateNextFrame) {
    Ref<GameObject> go = GameObject::Create("a");
    Add(go.get(), "a");
    EXPECT_EQ(Take(), (Trace{"a.Awake", "a.OnEnable"}));
    // Start belongs to the frame, not to AddComponent: it runs just before the first Update, and
    // the second Step shows it does not come again.
    Step();
    EXPECT_EQ(Take(), (Trace{"a.Start", "a.Update", "a.LateFrame"}));
    Step();
    EXPECT_EQ(Take(), (Trace{"a.Update", "a.LateFrame"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsInTheNextFrame) {
    Ref<GameObject> go = GameObject::Create("a");
    Ref<Tracer> a = Add(go.get(), "a");
    Step();
    Take();
    a->onUpdate = [](Tracer& self) {
        // Cleared first so that only one b is added; otherwise the second Step would add another.
        self.onUpdate = nullptr;
        Ref<Tracer> b = self.GetGameObject()->AddComponent<Tracer>();
        b->tag = "b";
    };
    Step();  // b wakes inside a.Update (as "t"), but does not start or update yet
    EXPECT_EQ(Take(), (Trace{"a.Update", "t.Awake", "t.OnEnable", "a.LateFrame"}));
    Step();
    // b starts before a updates: pending starts run ahead of the whole update pass, not just ahead
    // of their own component's Update.
    EXPECT_EQ(Take(), (Trace{"b.Start", "a.Update", "b.Update", "a.LateFrame", "b.LateFrame"}));
}

TEST_F(LifecycleTest, AddingAComponentInsideAwakeWakesBoth) {
    Ref<Tracer> inner;
    Ref<GameObject> go2 = GameObject::Create("b");
    // While the object is inactive, AddComponent wakes nothing, which leaves time to set the tag
    // and onAwake before Awake runs.
    go2->SetActive(false);
    Ref<Tracer> first = go2->AddComponent<Tracer>();
    first->tag = "first";
    first->onAwake = [&](Tracer& self) {
        inner = self.GetGameObject()->AddComponent<Tracer>();
        inner->tag = "inner";
    };
    go2->SetActive(true);
    // The inner component finishes both its hooks inside first.Awake, so first.OnEnable comes
    // last. The inner lines read "t" because its tag is set only after AddComponent returns.
    EXPECT_EQ(Take(), (Trace{"first.Awake", "t.Awake", "t.OnEnable", "first.OnEnable"}));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->IsActiveAndEnabled());
    Step();
    Trace t = Take();
    // The inner component was added while the object was being activated; a count of 1 shows it
    // was not queued for Start twice.
    EXPECT_EQ(std::count(t.begin(), t.end(), "inner.Start"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "first.Start"), 1);
}

// The hooks follow one combined condition, enabled and active in hierarchy. OnEnable and OnDisable
// run only when that result changes, not whenever one of the flags does.
TEST_F(LifecycleTest, EnableEdgesFollowEnabledAndActiveInHierarchy) {
    Ref<GameObject> parent = GameObject::Create("parent");
    Ref<GameObject> child = GameObject::Create("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    parent->SetActive(false);
    Ref<Tracer> c = child->AddComponent<Tracer>();
    EXPECT_EQ(Take(), Trace{});  // inactive in hierarchy: not even Awake
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->GetActiveSelf());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"t.Awake", "t.OnEnable"}));
    c->SetEnabled(false);
    EXPECT_EQ(Take(), (Trace{"t.OnDisable"}));
    parent->SetActive(false);  // already disabled: no edge
    EXPECT_EQ(Take(), Trace{});
    c->SetEnabled(true);  // enabled but inactive: still no edge
    EXPECT_EQ(Take(), Trace{});
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"t.OnEnable"}));  // Awake only once
    child->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"t.OnDisable"}));
    // Leaving the inactive parent changes nothing yet, as the child's own flag is still off.
    // Switching that on completes the condition and gives one OnEnable.
    child->GetTransform()->SetParent(nullptr);
    child->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"t.OnEnable"}));
    // Reparenting under an inactive parent is a disable edge too.
    parent->SetActive(false);
    child->GetTransform()->SetParent(parent->GetTransform());
    EXPECT_EQ(Take(), (Trace{"t.OnDisable"}));
}

TEST_F(LifecycleTest, StartWaitsUntilTheComponentIsEnabled) {
    Ref<GameObject> go = GameObject::Create("a");
    Ref<Tracer> t = go->AddComponent<Tracer>();
    t->SetEnabled(false);
    Take();
    // Frames spent disabled are not made up for: Start still waits, and no Update is owed later.
    Step(2);
    EXPECT_EQ(Take(), Trace{});
    t->SetEnabled(true);
    // OnEnable runs inside SetEnabled, but Start is left to the next frame.
    EXPECT_EQ(Take(), (Trace{"t.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Trace{"t.Start", "t.Update", "t.LateFrame"}));
    t->SetEnabled(false);
    t->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Trace{"t.OnDisable", "t.OnEnable", "t.Update", "t.LateFrame"}));  // Start once
}

TEST_F(LifecycleTest, DestroyingTheOwnObjectInsideUpdateIsDeferredToTheEndOfTheFrame) {
    Ref<GameObject> a;
    Ref<Tracer> ta = StartedPair(a);
    ta->onUpdate = [](Tracer& self) { GameObject::Destroy(self.GetGameObject()); };
    Step();
    // The object stays in the frame it was destroyed in: a still gets its LateFrame, after b's
    // Update, and OnDisable and OnDestroy follow once both passes are over.
    EXPECT_EQ(Take(), (Trace{"a.Update", "b.Update", "a.LateFrame", "b.LateFrame", "a.OnDisable", "a.OnDestroy"}));
    // Handles compare equal to null once the object is destroyed, although they were never reset.
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(ta == nullptr);
    EXPECT_FALSE(GameObject::Find("a"));
    Step();
    EXPECT_EQ(Take(), (Trace{"b.Update", "b.LateFrame"}));
}

TEST_F(LifecycleTest, DestroyImmediateOfTheOwnObjectInsideUpdateIsSafe) {
    Ref<GameObject> a;
    Ref<Tracer> ta = StartedPair(a);
    ta->onUpdate = [](Tracer& self) { GameObject::DestroyImmediate(self.GetGameObject()); };
    Step();
    // Both closing hooks run inside a.Update, right after its line. The update pass then goes on
    // to b, and a gets no LateFrame.
    EXPECT_EQ(Take(), (Trace{"a.Update", "a.OnDisable", "a.OnDestroy", "b.Update", "b.LateFrame"}));
    EXPECT_TRUE(ta == nullptr);
    // Memory is kept while handles exist, and the handle keeps reading null.
    EXPECT_TRUE(ta.raw() != nullptr);
    EXPECT_TRUE(ta.raw()->IsDestroyed());
}

TEST_F(LifecycleTest, DestroyedParentTakesItsChildrenAndTheirComponents) {
    Ref<GameObject> parent = GameObject::Create("parent");
    Ref<GameObject> child = GameObject::Create("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    Ref<Tracer> tc = Add(child.get(), "c");
    Take();
    GameObject::DestroyImmediate(parent);
    // No frame has run, so the component never started, yet it still gets OnDisable and OnDestroy
    // because it had been enabled.
    EXPECT_EQ(Take(), (Trace{"c.OnDisable", "c.OnDestroy"}));
    EXPECT_TRUE(child == nullptr);
    EXPECT_TRUE(tc == nullptr);
    // The handle reads null by now, so raw() is needed to reach the destroyed object and query it.
    EXPECT_TRUE(parent.raw()->GetComponent<Tracer>() == nullptr);
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
    Ref<GameObject> a = GameObject::Create("a");
    GameObject::Destroy(a, 0.5f);
    Step(1, 0.25f);
    EXPECT_TRUE(a);
    // The delay is not fixed as real time when Destroy is called: a later change of scale
    // stretches what is left. After 0.25 s, two frames of 0.25 * 0.5 = 0.125 s are needed, and
    // reaching exactly 0.5 s counts as due. These are binary fractions, so the sum has no
    // rounding.
    Time::SetTimeScale(0.5f);
    Step(1, 0.25f);  // 0.375 s scaled
    EXPECT_TRUE(a);
    Step(1, 0.25f);  // 0.5 s
    EXPECT_FALSE(a);
}

// Zero-delay destroys queued around delayed ones: each goes when due, those
// due together in the order they were queued, and a delayed one never early.
TEST_F(LifecycleTest, MixedDestroyDelaysGoWhenDueInQueueOrder) {
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Tracer>> t;
    for (const char* tag : {"a", "b", "c", "d", "e", "f"}) {
        objects.push_back(GameObject::Create(tag));
        t.push_back(Add(objects.back().get(), tag));
    }
    // Empties the whole trace but returns only the OnDestroy lines, so the update lines of the
    // surviving tracers don't matter.
    auto destroyed = [] {
        Trace out;
        for (auto& line : Take())
            if (line.find(".OnDestroy") != std::string::npos) out.push_back(line);
        return out;
    };
    Step();
    Take();
    // Counted from here, a is due at 0.5 s and d at 0.25 s, while b and c go at the end of the
    // next frame.
    GameObject::Destroy(t[0], 0.5f);
    GameObject::Destroy(t[1]);
    GameObject::Destroy(t[3], 0.25f);
    GameObject::Destroy(t[2]);
    Step(1, 0.1f);
    EXPECT_EQ(destroyed(), (Trace{"b.OnDestroy", "c.OnDestroy"}));
    GameObject::Destroy(t[4]);  // due at once, while a and d still wait
    Step(1, 0.1f);
    EXPECT_EQ(destroyed(), (Trace{"e.OnDestroy"}));
    // The clock reaches 0.3 s, past d's 0.25 s but short of a's 0.5 s.
    Step(1, 0.1f);
    EXPECT_EQ(destroyed(), (Trace{"d.OnDestroy"}));
    // Queued at 0.3 s, f is due at 0.35 s. The next frame ends at 0.6 s, when a and f are both
    // due; a goes first because it was queued first, though f's time came earlier.
    GameObject::Destroy(t[5], 0.05f);
    Step(1, 0.3f);
    EXPECT_EQ(destroyed(), (Trace{"a.OnDestroy", "f.OnDestroy"}));
    // The handles passed to Destroy were the tracers', so the components are gone and their
    // objects remain.
    for (auto& c : t) EXPECT_FALSE(c);
    for (auto& o : objects) EXPECT_TRUE(o);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Ref<GameObject> a = GameObject::Create("a");
    Ref<Tracer> t = Add(a.get(), "a");
    Take();
    GameObject::Destroy(t);
    // Destroy only queues the component: it stays live until the frame ends and still runs its
    // first Start, Update and LateFrame in it.
    EXPECT_TRUE(t);
    Step();
    EXPECT_EQ(Take(), (Trace{"a.Start", "a.Update", "a.LateFrame", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(t);
    EXPECT_TRUE(a);
    EXPECT_FALSE(a->GetComponent<Tracer>());
    // The transform goes only with its object.
    GameObject::DestroyImmediate(a->GetTransform());
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot be destroyed"));
    EXPECT_TRUE(a->GetTransform() && !a->GetTransform()->IsDestroyed());
}

TEST_F(LifecycleTest, ExecutionOrderDecidesUpdateOrderWhateverTheAddOrder) {
    Ref<GameObject> go = GameObject::Create("a");
    // Overrides the method itself, so the order field has no say for this type.
    struct Early : Tracer {
        int GetExecutionOrder() const override { return -100; }
    };
    // Added in the reverse of the expected order (10, 0, -100), so keeping the add order would
    // fail the check.
    Ref<Tracer> late = Add(go.get(), "late");
    late->order = 10;  // read when the component starts
    Ref<Tracer> mid = Add(go.get(), "mid");
    Ref<Early> early = go->AddComponent<Early>();
    early->tag = "early";
    Take();
    Step();
    Trace t = Take();
    Trace updates;
    for (auto& l : t) {
        if (l.find(".Update") != std::string::npos || l.find(".Start") != std::string::npos) updates.push_back(l);
    }
    // Starts are sorted by the same order as updates, and all of them come before the first
    // Update.
    EXPECT_EQ(updates, (Trace{"early.Start", "mid.Start", "late.Start", "early.Update", "mid.Update", "late.Update"}));

    // A registry value overrides the class's own order for instances started later.
    struct FirstOfAll : Tracer {};
    // Has to be set before the component starts. FirstOfAll would otherwise return its order
    // field, 0; with -1000 it runs ahead of Early's -100.
    ComponentRegistry::SetExecutionOrder<FirstOfAll>(-1000);
    go->AddComponent<FirstOfAll>()->tag = "input";
    // The new component starts in this frame, whose lines are dropped. The following frame has no
    // starts, so its first line shows the update order alone.
    Step();
    Take();
    Step();
    Trace t2 = Take();
    ASSERT_FALSE(t2.empty());
    EXPECT_EQ(t2.front(), "input.Update");
}

TEST_F(LifecycleTest, ChildrenQueriesHonourActiveFlags) {
    Ref<GameObject> root = GameObject::Create("root");
    Ref<GameObject> off = GameObject::Create("off");
    Ref<GameObject> leaf = GameObject::Create("leaf");
    off->GetTransform()->SetParent(root->GetTransform());
    leaf->GetTransform()->SetParent(off->GetTransform());
    leaf->AddComponent<Tracer>();
    off->SetActive(false);
    root->AddComponent<Tracer>();
    // Only the root's own tracer counts: leaf is active itself but sits under an inactive parent.
    // Passing true includes inactive objects and finds both.
    EXPECT_EQ(root->GetComponentsInChildren<Tracer>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Tracer>(true).size(), 2u);
    // The search begins at the object itself, and finds leaf's own tracer although leaf is
    // inactive in the hierarchy.
    EXPECT_EQ(leaf->GetComponentInParent<Tracer>(), leaf->GetComponent<Tracer>());
    EXPECT_FALSE(root->GetComponent<SwitchableComponent>() == nullptr);  // by base type
    EXPECT_EQ(root->GetComponents<Component>().size(), 2u);              // the Transform and the Tracer
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    Ref<GameObject> go = GameObject::Create("boom");
    Ref<Tracer> a = Add(go.get(), "a");
    Ref<Tracer> b = Add(go.get(), "b");
    // Thrown on each Update of a. The frame has to continue with b's Update, and a must still get
    // its own LateFrame.
    a->onUpdate = [](Tracer&) { throw std::runtime_error("kaboom"); };
    Step();
    EXPECT_TRUE(log.Contains(LogType::Exception, "kaboom"));
    Trace t = Take();
    EXPECT_NE(std::find(t.begin(), t.end(), "b.Update"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "a.LateFrame"), t.end());
}

TEST_F(LifecycleTest, PauseQuitAndLevelLoadedReachEveryLiveComponentPersistentOnesIncluded) {
    // The scene document names its component type as text, so the type must be registered under
    // that name before the scene loads.
    ComponentRegistry::Register<SceneTracer>("SceneTracer");
    // The position in this list is the number OnSceneLoaded receives: "Next" is at index 1, hence
    // the ".Level1" lines.
    SceneManager::SetBuildScenes({"Boot", "Next"});
    SceneManager::RegisterScene(
        "Next", nlohmann::json::parse(R"({"objects":[{"name":"fresh","components":[{"type":"SceneTracer"}]}]})"));
    Ref<GameObject> keep = GameObject::Create("keep");
    Ref<GameObject> gone = GameObject::Create("gone");
    Add(keep.get(), "keep");
    Add(gone.get(), "gone");
    GameObject::DontDestroyOnLoad(keep);
    Take();

    Application::SetPause(true);
    Application::SetPause(false);
    EXPECT_EQ(Take(), (Trace{"keep.Pause", "gone.Pause", "keep.Resume", "gone.Resume"}));

    ASSERT_TRUE(SceneManager::LoadScene("Next"));
    // The old scene's objects are destroyed before the new ones wake. The notice comes last and
    // reaches the persistent component too. The scene's tracer is never retagged, so it reads "t".
    EXPECT_EQ(Take(), (Trace{"gone.OnDisable", "gone.OnDestroy", "t.Awake", "t.OnEnable", "keep.Level1", "t.Level1"}));
    EXPECT_FALSE(gone);
    EXPECT_TRUE(keep);

    EXPECT_TRUE(Application::Quit());
    EXPECT_EQ(Take(), (Trace{"keep.Quit", "t.Quit"}));
}

namespace {
// Holds handles to its own object and to a child: a cycle while alive.
class HoldsItsObject : public SwitchableComponent {
public:
    // Runs when the memory is released, not when the component is destroyed, so it shows whether a
    // cycle was broken.
    ~HoldsItsObject() override { ++freed; }
    Ref<GameObject> self, child;
    // Static, so it carries over between tests and has to be zeroed before use.
    static inline int freed = 0;
};
}  // namespace

TEST_F(LifecycleTest, ADestroyedObjectIsFreedEvenWhenItsComponentsHoldHandlesToIt) {
    HoldsItsObject::freed = 0;
    for (bool immediate : {true, false}) {
        Ref<GameObject> go = GameObject::Create("holder");
        Ref<GameObject> child = GameObject::Create("child");
        child->GetTransform()->SetParent(go->GetTransform());
        auto h = go->AddComponent<HoldsItsObject>();
        h->self = go, h->child = child;
        child->AddComponent<HoldsItsObject>()->self = go;
        // The test lets go of everything but go, so from here the components' own handles are what
        // could keep the pair alive.
        h.reset(), child.reset();
        if (immediate)
            GameObject::DestroyImmediate(go.get());
        else
            GameObject::Destroy(go.get());
        Step();
        EXPECT_TRUE(go.raw()->IsDestroyed());
        EXPECT_FALSE(go.raw()->GetComponent<HoldsItsObject>());
        // The last handle the test holds; go had to be kept until now so that its destroyed state
        // could be read.
        go.reset();
        Step();
    }
    // Two components in each of two rounds, one on the holder and one on its child. If destroying
    // did not release their handles, the cycle would keep the count below 4.
    EXPECT_EQ(HoldsItsObject::freed, 4);
}

namespace {
// Overrides neither OnDisable nor OnDestroy, so its object has nothing to run while being
// destroyed.
class CountsUpdates : public SwitchableComponent {
public:
    // Read through raw() after the destroy, to show that no update came later.
    int updates = 0;
    void Update() override { ++updates; }
};
class NoHooks : public SwitchableComponent {};
}  // namespace

// Objects whose components have nothing of their own to run on the way out
// (no OnDisable, no OnDestroy, no task) go as any other: on an active root,
// an inactive one, as a child, with a disabled component, deferred or at
// once. Each component reads destroyed, not live and off its object, leaves
// the update pass, and the object leaves its parent and the scene.
TEST_F(LifecycleTest, ObjectsWithNothingToRunOnTheWayOutGoLikeAnyOther) {
    Ref<GameObject> parent = GameObject::Create("parent");
    Add(parent.get(), "p");
    struct Case {
        const char* name;
        bool active, child, disabled, immediate;
    };
    const Case cases[] = {{"root", true, false, false, false},        {"inactive", false, false, false, false},
                          {"child", true, true, false, false},        {"disabled", true, false, true, true},
                          {"child at once", true, true, false, true}, {"inactive at once", false, false, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ref<GameObject> go = GameObject::Create(k.name);
        if (k.child) go->GetTransform()->SetParent(parent->GetTransform());
        if (!k.active) go->SetActive(false);
        Ref<CountsUpdates> counts = go->AddComponent<CountsUpdates>();
        Ref<NoHooks> idle = go->AddComponent<NoHooks>();
        if (k.disabled) counts->SetEnabled(false);
        Step();
        Take();
        // Taken after the object has joined the scene, so a complete removal must lower it by
        // exactly one.
        const size_t objects = Engine::Instance().GetObjectCount();
        if (k.immediate)
            GameObject::DestroyImmediate(go);
        else
            GameObject::Destroy(go);
        Step();
        const int updates = counts.raw()->updates;
        // An active, enabled component updates once in the Step before the destroy. A deferred
        // destroy lets it run one more frame, making 2; an immediate one stops it at 1. Inactive
        // or disabled ones stay at 0.
        EXPECT_EQ(updates, k.active && !k.disabled ? (k.immediate ? 1 : 2) : 0);
        EXPECT_FALSE(go);
        EXPECT_FALSE(counts);
        EXPECT_FALSE(idle);
        EXPECT_FALSE(go.raw()->IsActiveInHierarchy());
        // Raw pointers, because the handles already read null; the handles still keep the memory
        // these point to.
        const Component* parts[] = {counts.raw(), idle.raw(), go.raw()->GetTransform()};
        for (const Component* c : parts) {
            EXPECT_TRUE(c->IsDestroyed());
            EXPECT_FALSE(c->IsActiveAndEnabled());
            EXPECT_EQ(c->GetGameObject(), nullptr);
        }
        // The destroyed object drops its other components but keeps its Transform, which shares
        // its memory.
        ASSERT_EQ(go.raw()->GetAllComponents().size(), 1u);
        EXPECT_EQ(go.raw()->GetAllComponents()[0].raw(), go.raw()->GetTransform());
        EXPECT_EQ(parent->GetTransform()->GetChildCount(), 0);
        EXPECT_EQ(Engine::Instance().GetObjectCount(), objects - 1);
        Step(2);
        EXPECT_EQ(counts.raw()->updates, updates);
        // The parent only went on with its frames.
        EXPECT_EQ(Take(), (Trace{"p.Update", "p.LateFrame", "p.Update", "p.LateFrame", "p.Update", "p.LateFrame"}));
    }
}

// Messages walk the components the object had when the message was sent:
// one destroyed by an earlier receiver is skipped, one added meanwhile waits
// for the next message. Both with a few components and with many, and with
// the destroyed one held elsewhere or freed at once (the one added next may
// then take its memory, and must still wait).
TEST_F(LifecycleTest, SendMessageSkipsComponentsRemovedByAReceiverAndLeavesAddedOnesForLater) {
    struct Receiver : Component {
        std::vector<int>* got = nullptr;
        int id = 0;
        std::function<void()> action;
        bool ReceiveMessage(std::string_view name, const MessageArg&) override {
            if (name != "Ping") return false;
            got->push_back(id);
            // Empties action before calling it, so it runs on the first Ping only and the second
            // message finds a settled list.
            if (action) std::exchange(action, nullptr)();
            return true;
        }
    };
    for (bool held : {true, false}) {
        for (int count : {3, 12}) {
            SCOPED_TRACE(std::to_string(count) + (held ? " held" : " freed"));
            Ref<GameObject> go = GameObject::Create("go");
            std::vector<int> got;
            std::vector<Ref<Receiver>> rs;
            for (int i = 0; i < count; ++i) {
                rs.push_back(go->AddComponent<Receiver>());
                rs.back()->got = &got;
                rs.back()->id = i;
            }
            // With the handle reset below, the object's own component list is what keeps the
            // victim alive until it is destroyed.
            Receiver* victim = rs[1].get();
            if (!held) rs[1].reset();
            // Runs inside the first receiver's turn, while the message still has the rest of the
            // components to visit.
            rs[0]->action = [&] {
                GameObject::DestroyImmediate(victim);
                auto late = go->AddComponent<Receiver>();
                late->got = &got;
                late->id = 100;
            };
            std::vector<int> expect{0};
            for (int i = 2; i < count; ++i) expect.push_back(i);
            // The result counts the receivers that returned true. With 3 components, ids 0 and 2
            // answer and the result is 2; the second Ping reaches 0, 2 and 100 and returns 3.
            EXPECT_EQ(go->SendMessage("Ping"), count - 1);
            EXPECT_EQ(got, expect);
            got.clear();
            expect.push_back(100);
            EXPECT_EQ(go->SendMessage("Ping"), count);
            EXPECT_EQ(got, expect);
        }
    }
}

// Deactivation walks the components the object had: one that an earlier
// OnDisable destroys (and frees) gets its own OnDisable once, and one added
// meanwhile is not woken.
TEST_F(LifecycleTest, DeactivationSkipsAComponentFreedByAnEarlierHook) {
    struct Disabler : SwitchableComponent {
        std::function<void()> onDisable;
        void OnDisable() override {
            // A component's GetName gives its object's name, so both components trace as "go".
            g_trace.push_back(GetName() + ".OnDisable");
            if (onDisable) std::exchange(onDisable, nullptr)();
        }
        void OnDestroy() override { g_trace.push_back(GetName() + ".OnDestroy"); }
    };
    Ref<GameObject> go = GameObject::Create("go");
    Ref<Disabler> first = go->AddComponent<Disabler>();
    Disabler* victim = go->AddComponent<Disabler>().get();
    first->onDisable = [&] {
        GameObject::DestroyImmediate(victim);
        go->AddComponent<Disabler>();
    };
    Take();
    go->SetActive(false);
    // The first line is from the first component; the other two are the victim's, run inside that
    // hook by DestroyImmediate. A further OnDisable would mean the walk had visited the victim
    // again or the newly added component.
    EXPECT_EQ(Take(), (Trace{"go.OnDisable", "go.OnDisable", "go.OnDestroy"}));
    first.reset();
    go->SetActive(true);
    // The first component and the one added during deactivation; the victim is gone from the list.
    EXPECT_EQ(go->GetComponents<Disabler>().size(), 2u);
}

// An object and its Transform share memory; a handle to the Transform alone
// keeps what it needs, and reads as destroyed once the object is.
TEST_F(LifecycleTest, ATransformHandleOutlivesItsObject) {
    // Looks an object up by id, so it works after the handle is reset. The list also holds
    // destroyed objects whose memory a handle still keeps, as the Transform shows below.
    auto listed = [](int32_t id) {
        for (const auto& o : Object::LiveObjects())
            if (o.instanceId == id) return true;
        return false;
    };
    for (bool immediate : {true, false}) {
        Ref<GameObject> go = GameObject::Create("go");
        Ref<Transform> t(go->GetTransform());
        const int32_t goId = go->GetInstanceID(), tId = t->GetInstanceID();
        t->SetLocalPosition({1, 2, 3});
        if (immediate)
            GameObject::DestroyImmediate(go);
        else
            GameObject::Destroy(go);
        go.reset();
        // Needed for the deferred round, where the destroy happens only at the end of a frame.
        Step();
        EXPECT_FALSE(listed(goId));
        EXPECT_TRUE(listed(tId));
        EXPECT_TRUE(t == nullptr);
        EXPECT_EQ(t.raw()->GetGameObject(), nullptr);
        // The position set before the destroy can still be read, so the handle keeps the
        // Transform's data and not just its id.
        EXPECT_EQ(t.raw()->GetLocalPosition().y, 2.0f);
        t.reset();
        EXPECT_FALSE(listed(tId));
    }
}
