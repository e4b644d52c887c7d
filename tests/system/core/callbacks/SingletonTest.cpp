// The singleton bases: the first component that wakes is registered, a
// second destroys itself with its message; the plain singleton is made once
// under its lock, with Init run on the finished object.

#include "support/SystemState.h"
#include "system/core/util/Singleton.h"
#include "system/core/util/SingletonMono.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Probe : public SingletonMono<Probe> {
public:
    // Registration is done by the base's Awake, so an override has to call it.
    void Awake() override { SingletonMono<Probe>::Awake(); }
    void OnDestroy() override { SingletonMono<Probe>::OnDestroy(); }
};

class SingletonMonoTest : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
    }
};

TEST_F(SingletonMonoTest, FirstToWakeIsRegisteredSecondDestroysItself) {
    EXPECT_FALSE(Probe::Exists());
    auto a = engine::GameObject::Create("a");
    auto first = a->AddComponent<Probe>();
    // The component is registered as soon as AddComponent returns, with no frame in between.
    EXPECT_EQ(Probe::Instance(), first.get());
    EXPECT_TRUE(Probe::Exists());
    auto b = engine::GameObject::Create("b");
    auto second = b->AddComponent<Probe>();
    // The second component's destruction takes effect by the end of this frame; only then does its
    // reference test false.
    Step(1);
    EXPECT_FALSE(second);  // destroyed
    EXPECT_EQ(Probe::Instance(), first.get());
    // The message is read through first, because second can no longer be used.
    EXPECT_EQ(log.Count(engine::LogType::Error, first->ERROR_LOG), 1) << log.Dump();
    EXPECT_NE(first->ERROR_LOG.find("Probe"), std::string::npos);
}

TEST_F(SingletonMonoTest, DestroyedInstanceClearsRegistrationUntilAnotherWakes) {
    auto a = engine::GameObject::Create("a");
    a->AddComponent<Probe>();
    engine::GameObject::Destroy(a);
    Step(1);
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_FALSE(Probe::Exists());
    auto b = engine::GameObject::Create("b");
    auto next = b->AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), next.get());
    EXPECT_TRUE(Probe::Exists());
    // The registration is static and would otherwise be carried over into a later test that
    // expects no instance.
    engine::GameObject::Destroy(b);
    Step(1);
}

// The counters are atomic so that they would still count correctly if several threads got into the
// constructor or Init at once.
std::atomic<int> g_made{0};
std::atomic<int> g_inits{0};

class Catalogue : public Singleton<Catalogue> {
public:
    int initValue = 0;

private:
    // The constructor is private, so the base needs friendship to make the object.
    friend class Singleton<Catalogue>;
    Catalogue() { ++g_made; }
    void Init() override {
        ++g_inits;
        initValue = 42;
    }
};

TEST(Singleton, MadeOnceUnderTheLockWithInit) {
    // Asking whether the singleton exists must not create it. This holds only while nothing
    // earlier in the process has called Instance.
    EXPECT_FALSE(Catalogue::Exists());
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes its own
    // element, so the writes need no lock. They are read only after the joins.
    std::vector<Catalogue*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = Catalogue::Instance(); });
    for (auto& t : threads) t.join();
    for (Catalogue* c : seen) EXPECT_EQ(c, seen[0]);
    EXPECT_EQ(g_made.load(), 1);
    EXPECT_EQ(g_inits.load(), 1);
    EXPECT_EQ(seen[0]->initValue, 42);
    EXPECT_TRUE(Catalogue::Exists());
}

}  // namespace
