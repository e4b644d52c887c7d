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
