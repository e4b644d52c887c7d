#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/CrossThreadRef.h"
#include "engine/Engine.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

class CrossThreadRefTest : public support::EngineHarness {};

struct Counted : Object {
    explicit Counted(bool* dead) : Object("counted"), m_dead(dead) {}
    ~Counted() override { *m_dead = true; }
    bool* m_dead;
};

}  // namespace

// Copies made and dropped on other threads leave the count alone; the last
// one gives its reference back on the main thread, at the next frame.
TEST_F(CrossThreadRefTest, CopiesOnOtherThreadsReleaseOnTheMainThread) {
    bool dead = false;
    Ref<Counted> obj(new Counted(&dead));
    CrossThreadRef<Counted> shared(obj);
    EXPECT_EQ(obj->RefCount(), 2u);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([copy = shared]() mutable {
            for (int k = 0; k < 1000; ++k) {
                CrossThreadRef<Counted> again = copy;
                (void)again;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(obj->RefCount(), 2u);
    EXPECT_EQ(shared.get(), obj.get());

    // The last copy goes on a worker: the object waits for the main thread.
    obj.reset();
    std::thread([moved = std::move(shared)]() mutable { moved = {}; }).join();
    EXPECT_FALSE(dead);
    Step();
    EXPECT_TRUE(dead);
}

TEST_F(CrossThreadRefTest, ReadsNullOnceDestroyedAndDropsAtOnceOnTheMainThread) {
    bool dead = false;
    {
        Ref<GameObject> go = GameObject::Create("held");
        CrossThreadRef<GameObject> shared(go);
        GameObject::DestroyImmediate(go);
        EXPECT_FALSE(shared);
        EXPECT_EQ(shared.get(), nullptr);
    }
    Ref<Counted> obj(new Counted(&dead));
    { CrossThreadRef<Counted> shared(obj); }
    EXPECT_EQ(obj->RefCount(), 1u);
    obj.reset();
    EXPECT_TRUE(dead);
}
