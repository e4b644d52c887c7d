// Cached world placements against the same values computed through the
// parent chain from the local values alone, after each kind of change a
// subtree can see: reparenting, a parent moved, turned or scaled to
// nothing, a copy made under another parent, children detached.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
Vector3 SafeDiv(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }

// The uncached computation, one level at a time.
Vector3 RefPoint(const Transform* t, Vector3 p) {
    const Vector3 r = t->GetLocalPosition() + t->GetLocalRotation() * Vector3::Scale(t->GetLocalScale(), p);
    return t->GetParent() ? RefPoint(t->GetParent(), r) : r;
}
Vector3 RefVector(const Transform* t, Vector3 v) {
    const Vector3 r = t->GetLocalRotation() * Vector3::Scale(t->GetLocalScale(), v);
    return t->GetParent() ? RefVector(t->GetParent(), r) : r;
}
Vector3 RefInversePoint(const Transform* t, Vector3 p) {
    const Vector3 q = t->GetParent() ? RefInversePoint(t->GetParent(), p) : p;
    return SafeDiv(Quaternion::Inverse(t->GetLocalRotation()) * (q - t->GetLocalPosition()), t->GetLocalScale());
}
Vector3 RefInverseVector(const Transform* t, Vector3 v) {
    const Vector3 q = t->GetParent() ? RefInverseVector(t->GetParent(), v) : v;
    return SafeDiv(Quaternion::Inverse(t->GetLocalRotation()) * q, t->GetLocalScale());
}
Quaternion RefRotation(const Transform* t) {
    return t->GetParent() ? (RefRotation(t->GetParent()) * t->GetLocalRotation()).normalized() : t->GetLocalRotation();
}
Vector3 RefLossy(const Transform* t) {
    return t->GetParent() ? Vector3::Scale(RefLossy(t->GetParent()), t->GetLocalScale()) : t->GetLocalScale();
}

// Relative to the size of the values compared.
::testing::AssertionResult Near(Vector3 got, Vector3 want) {
    const float tol = 1e-4f * std::max(1.0f, want.magnitude());
    if ((got - want).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

class TransformCache : public support::EngineHarness {
protected:
    // root -> a -> b -> c, root -> d -> e, and f on its own.
    std::vector<Ref<GameObject>> objs;
    Transform* T(size_t i) { return objs[i]->GetTransform(); }

    void SetUp() override {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-50, 50), ang(0, 360), sc(0.5f, 2.5f);
        for (const char* n : {"root", "a", "b", "c", "d", "e", "f"}) {
            objs.push_back(GameObject::Create(n));
            Transform* t = objs.back()->GetTransform();
            t->SetLocalPosition({pos(rng), pos(rng), pos(rng)});
            t->SetLocalEulerAngles({ang(rng), ang(rng), ang(rng)});
            t->SetLocalScale({sc(rng), sc(rng), sc(rng)});
        }
        T(1)->SetParent(T(0), false);
        T(2)->SetParent(T(1), false);
        T(3)->SetParent(T(2), false);
        T(4)->SetParent(T(0), false);
        T(5)->SetParent(T(4), false);
    }

    // Every live transform's world values against the reference; reading
    // them also fills the caches the next change must make stale.
    void CheckAll(const std::string& after) {
        SCOPED_TRACE(after);
        const Vector3 probe(3.5f, -2, 7), dir(0.3f, 0.9f, -0.2f);
        for (auto& o : objs) {
            if (!o) continue;
            const Transform* t = o->GetTransform();
            SCOPED_TRACE(o->GetName());
            // The way back first: it is worked out only when asked, and must
            // not lag behind a change that made the placement stale.
            EXPECT_TRUE(Near(t->InverseTransformPoint(probe), RefInversePoint(t, probe)));
            EXPECT_TRUE(Near(t->InverseTransformVector(dir), RefInverseVector(t, dir)));
            EXPECT_TRUE(Near(t->GetPosition(), RefPoint(t, Vector3::zero())));
            EXPECT_TRUE(Near(t->TransformPoint(probe), RefPoint(t, probe)));
            EXPECT_TRUE(Near(t->TransformVector(dir), RefVector(t, dir)));
            EXPECT_TRUE(Near(t->GetLossyScale(), RefLossy(t)));
            EXPECT_TRUE(Quaternion::Approximately(t->GetRotation(), RefRotation(t)));
            EXPECT_TRUE(Near(t->GetForward(), RefRotation(t) * Vector3::forward()));
        }
    }
};

TEST_F(TransformCache, WorldValuesFollowEveryChangeAboveThem) {
    CheckAll("built");
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"root moved",
         [&] {
             T(0)->SetLocalPosition({5, -4, 3});
         }},
        {"a turned",
         [&] {
             T(1)->Rotate({10, 20, 30});
         }},
        {"root turned in world space",
         [&] {
             T(0)->Rotate({0, 1, 0}, 33, Space::World);
         }},
        {"b scaled to nothing",
         [&] {
             T(2)->SetLocalScale({0, 0, 0});
         }},
        {"b flat on one axis",
         [&] {
             T(2)->SetLocalScale({1, 0, 2});
         }},
        {"b scaled back",
         [&] {
             T(2)->SetLocalScale({2, 1, 0.5f});
         }},
        {"b reparented under e, keeping its place", [&] { T(2)->SetParent(T(5), true); }},
        {"b reparented under f, keeping local values", [&] { T(2)->SetParent(T(6), false); }},
        {"d moved to the world position of f", [&] { T(4)->SetPosition(T(6)->GetPosition()); }},
        {"e given a world rotation", [&] { T(5)->SetRotation(Quaternion::Euler(15, 25, 35)); }},
        {"f (carrying b and c) moved under a", [&] { T(6)->SetParent(T(1), true); }},
        {"a copied under e", [&] { objs.push_back(GameObject::Instantiate(objs[1], T(5))); }},
        {"the copy's source moved",
         [&] {
             T(1)->SetLocalPosition({-9, 9, 0});
         }},
        {"root copied to the world", [&] { objs.push_back(GameObject::Instantiate(objs[0])); }},
        {"d's children detached", [&] { T(4)->DetachChildren(); }},
        // a carries f, b and c with it; their handles read as null.
        {"a destroyed", [&] { GameObject::DestroyImmediate(objs[1]); }},
        {"root moved after the loss",
         [&] {
             T(0)->SetLocalPosition({1, 2, 3});
         }},
    };
    for (const auto& [what, change] : steps) {
        change();
        CheckAll(what);
    }
}

TEST_F(TransformCache, StampMovesOnlyForTheChangedSubtree) {
    const uint64_t c0 = T(3)->worldStamp(), e0 = T(5)->worldStamp(), f0 = T(6)->worldStamp();
    EXPECT_EQ(T(3)->worldStamp(), c0);  // nothing changed: nothing recomputed
    T(1)->SetLocalPosition({1, 1, 1});
    EXPECT_NE(T(3)->worldStamp(), c0);  // below a
    EXPECT_EQ(T(5)->worldStamp(), e0);  // beside a
    EXPECT_EQ(T(6)->worldStamp(), f0);  // elsewhere
    // Stamps are not reused by a transform made where a freed one was.
    const uint64_t before = T(6)->worldStamp();
    GameObject::DestroyImmediate(objs[6]);
    objs[6] = GameObject::Create("g");
    EXPECT_GT(T(6)->worldStamp(), before);
}

}  // namespace
