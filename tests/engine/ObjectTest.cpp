#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/Object.h"

using engine::Object;
using engine::Ref;

namespace {
struct Probe : Object {
    explicit Probe(bool* dead) : Object("probe"), m_dead(dead) {}
    ~Probe() override { *m_dead = true; }
    void Destroy() { MarkDestroyed(); }
    bool* m_dead;
};
}  // namespace

TEST(ObjectRef, DestroyedObjectReadsAsNullButStaysAlive) {
    bool dead = false;
    Ref<Probe> a(new Probe(&dead));
    Ref<Probe> b = a;
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
    a->Destroy();
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(b == nullptr);
    EXPECT_FALSE(dead);  // memory kept while handles exist
    a.reset();
    EXPECT_FALSE(dead);
    b.reset();
    EXPECT_TRUE(dead);
}

// The registry lists what is in memory, destroyed or not, until the last
// handle lets go.
TEST(ObjectRef, LiveObjectsListsWhatIsStillInMemory) {
    auto listed = [](int32_t id) {
        for (const auto& o : Object::LiveObjects())
            if (o.instanceId == id) return true;
        return false;
    };
    bool dead = false;
    Ref<Probe> a(new Probe(&dead));
    const int32_t id = a->GetInstanceID();
    EXPECT_TRUE(listed(id));
    Ref<Probe> b = a;
    a->Destroy();
    a.reset();
    EXPECT_TRUE(listed(id));  // destroyed, but b still holds it
    b.reset();
    EXPECT_TRUE(dead);
    EXPECT_FALSE(listed(id));
}

// Slots of dropped objects are handed to new ones: after any mix of makes
// and drops the list holds exactly the objects still in memory, each once.
TEST(ObjectRef, LiveObjectsStayExactAsSlotsAreReused) {
    std::vector<Ref<Probe>> held;
    bool dead[400] = {};
    size_t made = 0;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    auto check = [&held] {
        std::vector<int32_t> want, got;
        for (const auto& p : held) want.push_back(p->GetInstanceID());
        std::sort(want.begin(), want.end());
        for (const auto& o : Object::LiveObjects())
            if (std::binary_search(want.begin(), want.end(), o.instanceId)) got.push_back(o.instanceId);
        EXPECT_EQ(got, want);  // LiveObjects is sorted by id
    };
    for (int step = 0; step < 60; ++step) {
        const uint32_t makes = next() % 8, drops = next() % 8;
        for (uint32_t i = 0; i < makes && made < std::size(dead); ++i) held.emplace_back(new Probe(&dead[made++]));
        for (uint32_t i = 0; i < drops && !held.empty(); ++i) {
            const size_t at = next() % held.size();
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
        check();
    }
    held.clear();
    check();
    EXPECT_TRUE(std::all_of(dead, dead + made, [](bool d) { return d; }));
}

// Ids come to each thread in blocks: objects made on many threads at once,
// more than one block's worth each, never share an id.
TEST(ObjectRef, InstanceIdsAreUniqueAcrossThreads) {
    constexpr int kThreads = 4, kEach = 3000;
    std::vector<std::vector<int32_t>> ids(kThreads + 1);
    auto make = [&ids](int slot) {
        bool dead = false;
        for (int i = 0; i < kEach; ++i) {
            Ref<Probe> p(new Probe(&dead));
            ids[static_cast<size_t>(slot)].push_back(p->GetInstanceID());
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(make, t);
    make(kThreads);
    for (auto& t : threads) t.join();
    std::vector<int32_t> all;
    for (const auto& v : ids) {
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));  // one thread's ids rise
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_GT(all.front(), 0);
}
