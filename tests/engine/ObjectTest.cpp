#include <gtest/gtest.h>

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
