// Colliders, ray casts through the spatial grid, character controllers,
// per-layer cull distances and the movie player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/CapsuleCollider.h"
#include "engine/CharacterController.h"
#include "engine/HeightFieldCollider.h"
#include "engine/MeshCollider.h"
#include "engine/MoviePlayer.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Screen.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

// The nearest hit by testing every collider: what the grid must agree with.
// `best` comes in as the longest distance and goes out as the nearest hit's.
Collider* NearestByScan(const std::vector<Ref<Collider>>& all, const Ray& ray, int32_t mask, float& best) {
    Collider* want = nullptr;
    for (const auto& c : all) {
        if (!c->IsActiveAndEnabled() || !(mask & (1 << c->GetGameObject()->GetLayer()))) continue;
        float t;
        Vector3 n;
        if (c->Raycast(ray, best, t, n) && t <= best) {
            best = t;
            want = c.get();
        }
    }
    return want;
}

class PhysicsTest : public support::EngineHarness {
protected:
    template <typename T>
    Ref<T> Make(const char* name, Vector3 pos, int layer = 0) {
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform()->SetPosition(pos);
        go->SetLayer(layer);
        return go->AddComponent<T>();
    }
    // A flat square of two triangles, side 2 around the origin in X and Z.
    static Ref<Mesh> Quad() {
        Ref<Mesh> m = MakeRef<Mesh>("quad");
        m->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        m->triangles = {0, 1, 2, 0, 2, 3};
        return m;
    }
};

const Vector3 kDown{0, -1, 0};

// A controller's move by its slide rule, written plainly: every collider of
// the scene tested in every round, through its own push test, with nothing
// kept between rounds; a push no longer than the skin width is left out, and
// a round that makes no other push ends the step. `all` is in the order the
// colliders joined the world (none has left it), which is the order the
// world hands them out in.
struct Slide {
    Vector3 pos;
    int32_t flags = 0;
};
Slide ReferenceMove(const std::vector<Ref<Collider>>& all, const CharacterController& self, Vector3 motion) {
    const Transform* t = self.GetTransform();
    Vector3 a, b;
    float r;
    const Vector3 start = t->GetPosition();
    if (!self.IsActiveAndEnabled() || !shape_math::Finite(motion) || !self.WorldShape(a, b, r)) return {start, 0};
    const float length = motion.magnitude();
    if (length < self.GetMinMoveDistance()) return {start, 0};
    const Vector3 offA = a - start, offB = b - start;
    const int steps = std::clamp(static_cast<int>(std::ceil(length / std::max(r * 0.5f, 1e-3f))), 1, 64);
    const Vector3 step = motion / static_cast<float>(steps);
    const float groundCos = std::cos(self.GetSlopeLimit() * FloatMath::Deg2Rad);
    const int32_t mask = Physics::GetLayerCollisionMask(self.GetGameObject()->GetLayer());
    const float skin = std::clamp(self.GetSkinWidth(), 0.0f, r * 0.5f);
    Slide out{start, 0};
    for (int s = 0; s < steps; ++s) {
        out.pos += step;
        for (int round = 0; round < 4; ++round) {
            Vector3 ca = out.pos + offA, cb = out.pos + offB;
            const Bounds box = shape_math::CapsuleBounds(ca, cb, r);
            const Vector3 lo = box.min(), hi = box.max();
            bool pushed = false;
            for (const auto& c : all) {
                if (c.get() == &self || !c->IsActiveAndEnabled() || c->GetIsTrigger() ||
                    !(mask & (1 << c->GetGameObject()->GetLayer())))
                    continue;
                const Bounds other = c->GetBounds();
                const Vector3 omin = other.min(), omax = other.max();
                if (!(omin.x <= hi.x && omax.x >= lo.x && omin.y <= hi.y && omax.y >= lo.y && omin.z <= hi.z &&
                      omax.z >= lo.z))
                    continue;
                Vector3 push;
                if (!c->ResolveCapsule(ca, cb, r, push) || !shape_math::Finite(push) || push.magnitude() <= skin)
                    continue;
                out.pos += push;
                ca = out.pos + offA;
                cb = out.pos + offB;
                pushed = true;
                const Vector3 n = push.normalized();
                if (n.y >= groundCos)
                    out.flags |= static_cast<int32_t>(CollisionFlags::Below);
                else if (n.y <= -groundCos)
                    out.flags |= static_cast<int32_t>(CollisionFlags::Above);
                else
                    out.flags |= static_cast<int32_t>(CollisionFlags::Sides);
            }
            if (!pushed) break;
        }
    }
    return out;
}

}  // namespace

TEST_F(PhysicsTest, NearestHitAcrossShapesWithItsPointNormalAndObject) {
    auto box = Make<BoxCollider>("box", {0, 0, 10}, 3);  // faces at z 9.5 and 10.5
    auto cap = Make<CapsuleCollider>("cap", {0, 0, 20});
    auto mesh = Make<MeshCollider>("mesh", {0, 0, 30});
    mesh->GetTransform()->SetRotation(Quaternion::Euler(-90, 0, 0));  // the quad now faces -Z
    mesh->SetSharedMesh(Quad());

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_TRUE(Vector3::Approximately(hit.normal, {0, 0, -1}, 1e-4f));
    EXPECT_EQ(hit.gameObject, box->GetGameObject());
    EXPECT_EQ(hit.transform(), box->GetTransform());
    EXPECT_EQ(hit.layer(), 3);
    EXPECT_EQ(hit.collider, box);

    // The mask leaves the box out; then the capsule; then the mesh.
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, &hit, Physics::kInfinity, ~(1 << 3)));
    EXPECT_EQ(hit.collider, cap);
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
    cap->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, &hit, Physics::kInfinity, ~(1 << 3)));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 30.0f, 1e-4f);
    EXPECT_TRUE(Vector3::Approximately(hit.normal, {0, 0, -1}, 1e-4f));
    // Too short a ray, and a destroyed or inactive collider, hit nothing.
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, &hit, 29.9f, ~(1 << 3)));
    mesh->GetGameObject()->SetActive(false);
    GameObject::DestroyImmediate(box->GetGameObject());
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, &hit));
    EXPECT_EQ(Physics::GetColliderCount(), 0);
}

TEST_F(PhysicsTest, TurnedAndScaledShapesAndRaysFromInside) {
    struct Case {
        const char* what;
        Ray ray;
        float distance;  // < 0: no hit
    };
    // A unit box scaled to 4 x 2 x 2 and turned 90 degrees about Y: 2 wide
    // in X and 4 deep in Z, around (0, 0, 0).
    auto box = Make<BoxCollider>("box", {0, 0, 0});
    box->GetTransform()->SetLocalScale({4, 2, 2});
    box->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // A lying capsule along X, radius 1, 6 long, at y 10.
    auto cap = Make<CapsuleCollider>("cap", {0, 10, 0});
    cap->SetDirection(CapsuleCollider::Direction::X);
    cap->SetRadius(1);
    cap->SetHeight(6);
    const Case cases[] = {
        {"box along X", {{-10, 0, 0}, {1, 0, 0}}, 9},
        {"box along Z", {{0, 0, -10}, {0, 0, 1}}, 8},
        {"box from inside", {{0, 0, 0}, {1, 0, 0}}, -1},
        {"capsule side from above", {{0, 20, 0}, kDown}, 9},
        {"capsule end cap", {{2.9f, 20, 0}, kDown}, 10 - std::sqrt(1 - 0.9f * 0.9f)},
        {"past the capsule's end", {{4.1f, 20, 0}, kDown}, -1},
        {"capsule from inside, then the box", {{0, 10, 0}, kDown}, 9},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::Raycast(c.ray, &hit);
        EXPECT_EQ(got, c.distance >= 0) << c.what;
        if (got && c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        }
    }
}

TEST_F(PhysicsTest, GridAgreesWithTestingEveryColliderAfterMovesAndLayerChanges) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-200, 200), size(0.2f, 6), unit(-1, 1), height(-5, 5);
    std::vector<Ref<Collider>> all;
    for (int i = 0; i < 1500; ++i) {
        const Vector3 p(pos(rng), height(rng), pos(rng));
        if (i % 3 == 0) {
            auto c = Make<CapsuleCollider>("c", p, i % 4);
            c->SetRadius(size(rng) * 0.3f);
            c->SetHeight(size(rng));
            all.push_back(c);
        } else {
            auto b = Make<BoxCollider>("b", p, i % 4);
            b->SetSize({size(rng), size(rng), size(rng)});
            b->GetTransform()->SetRotation(Quaternion::Euler(unit(rng) * 180, unit(rng) * 180, 0));
            all.push_back(b);
        }
    }
    // A few that span many cells.
    auto wide = Make<BoxCollider>("wide", {0, -8, 0}, 1);
    wide->SetSize({300, 1, 300});
    all.push_back(wide);

    auto check = [&](const char* phase) {
        std::mt19937 r2(99);
        int hits = 0;
        for (int k = 0; k < 400; ++k) {
            const Vector3 o(pos(r2), 30, pos(r2));
            Vector3 d = k % 4 == 0 ? kDown : Vector3(unit(r2), unit(r2) - 0.6f, unit(r2));
            if (d.sqrMagnitude() < 1e-3f) d = kDown;
            const Ray ray(o, d);
            const float maxDist = k % 5 == 0 ? 40.0f : Physics::kInfinity;
            const int32_t mask = k % 3 == 0 ? 0b0101 : -1;
            float best = maxDist;
            Collider* want = NearestByScan(all, ray, mask, best);
            RaycastHit hit;
            const bool got = Physics::Raycast(ray, &hit, maxDist, mask);
            ASSERT_EQ(got, want != nullptr) << phase << " ray " << k;
            if (!got) continue;
            ++hits;
            EXPECT_NEAR(hit.distance, best, 1e-4f) << phase << " ray " << k;
        }
        EXPECT_GT(hits, 30) << phase;  // the scene is dense enough to test anything
    };
    check("built");
    for (size_t i = 0; i < all.size(); i += 2) {
        Transform* t = all[i]->GetTransform();
        t->SetPosition(t->GetPosition() + Vector3(7, 0, -5));
    }
    check("moved");
    for (size_t i = 0; i < all.size(); i += 3) all[i]->GetGameObject()->SetLayer(2);
    for (size_t i = 1; i < all.size(); i += 5) all[i]->SetEnabled(false);
    for (size_t i = 2; i < all.size(); i += 7)
        if (auto* box = dynamic_cast<BoxCollider*>(all[i].get())) box->SetSize({8, 8, 8});
    check("changed layers, switched off, resized");
}

// The grid follows each move by itself, one collider at a time: after every
// single move, rays at the collider's earlier and new place, and the boxes
// around them, find what testing every collider finds. Parents that move,
// turn, scale or change carry their children's colliders along.
TEST_F(PhysicsTest, GridFollowsEachMoveBetweenQueries) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.3f, 5), unit(-1, 1);
    std::vector<Ref<Collider>> all;
    std::vector<Ref<GameObject>> parents;
    for (int i = 0; i < 4; ++i) {
        parents.push_back(GameObject::Create("parent"));
        parents.back()->GetTransform()->SetPosition({pos(rng), 0, pos(rng)});
    }
    for (int i = 0; i < 300; ++i) {
        const Vector3 p(pos(rng), unit(rng) * 3, pos(rng));
        Ref<Collider> c;
        if (i % 3 == 0) {
            auto cc = Make<CharacterController>("cc", p, i % 2);
            cc->SetRadius(size(rng) * 0.2f);
            c = cc;
        } else {
            auto b = Make<BoxCollider>("b", p, i % 2);
            b->SetSize({size(rng), size(rng), size(rng)});
            c = b;
        }
        // Some hang under a parent, with a place of their own below it.
        if (i % 10 == 0) c->GetTransform()->SetParent(parents[static_cast<size_t>(i / 10) % 4]->GetTransform(), true);
        all.push_back(c);
    }
    int hits = 0;
    auto probe = [&](Vector3 at, const std::string& what) {
        for (int32_t mask : {-1, 0b01, 0b10}) {
            for (const Vector3 d : {kDown, Vector3(0.3f, -1, -0.2f), Vector3(-1, -0.05f, 0.4f)}) {
                const Ray ray(at + Vector3(0, 12, 0) - d.normalized() * (d.y > -0.5f ? 8.0f : 0.0f), d);
                float best = Physics::kInfinity;
                Collider* want = NearestByScan(all, ray, mask, best);
                RaycastHit hit;
                const bool got = Physics::Raycast(ray, &hit, Physics::kInfinity, mask);
                ASSERT_EQ(got, want != nullptr) << what;
                if (!got) continue;
                ++hits;
                EXPECT_NEAR(hit.distance, best, 1e-4f) << what;
            }
            const Bounds box(at, {3, 8, 3});
            std::vector<Collider*> got, want;
            PhysicsWorld::Instance().Overlapping(box, mask, got);
            for (const auto& c : all)
                if (c->IsActiveAndEnabled() && (mask & (1 << c->GetGameObject()->GetLayer())) &&
                    c->GetBounds().Intersects(box))
                    want.push_back(c.get());
            // A larger box's list holds the smaller one's in the same order
            // (what a controller's move picks its rounds' colliders from).
            std::vector<PhysicsWorld::Overlap> wide;
            PhysicsWorld::Instance().Overlapping(Bounds(at, {9, 12, 9}), mask, wide);
            std::vector<Collider*> picked;
            for (const auto& o : wide)
                if (o.Touches(box)) picked.push_back(o.collider);
            ASSERT_EQ(picked, got) << what;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got, want) << what;
        }
    };
    for (int k = 0; k < 400; ++k) {
        Collider* c = all[static_cast<size_t>(rng() % all.size())].get();
        Transform* t = c->GetTransform();
        const Vector3 before = c->GetBounds().center;
        switch (k % 8) {
            case 0:  // across the map
                t->SetPosition({pos(rng), unit(rng) * 3, pos(rng)});
                break;
            case 1:  // a step inside its cell or into the next
                t->SetPosition(t->GetPosition() + Vector3(unit(rng), 0, unit(rng)));
                break;
            case 2:  // a controller's own move
                if (auto* cc = dynamic_cast<CharacterController*>(c))
                    cc->Move({unit(rng) * 6, 0, unit(rng) * 6});
                else
                    t->SetPosition(t->GetPosition() + Vector3(unit(rng) * 6, 0, 0));
                break;
            case 3:  // under another parent, or back at the root
                t->SetParent(k % 16 == 3 ? nullptr : parents[static_cast<size_t>(k) % 4]->GetTransform(), k % 3 != 0);
                break;
            case 4: {  // a parent scales (and with it every child's box)
                Transform* p = parents[static_cast<size_t>(k) % 4]->GetTransform();
                p->SetLocalScale(Vector3(1, 1, 1) * (0.5f + std::fabs(unit(rng)) * 2.5f));
                break;
            }
            case 5:  // a parent moves and turns
                parents[static_cast<size_t>(k) % 4]->GetTransform()->SetPositionAndRotation(
                    {pos(rng), 0, pos(rng)}, Quaternion::Euler(0, unit(rng) * 180, unit(rng) * 20));
                break;
            case 6:  // its own scale and turn
                t->SetLocalScale({1 + std::fabs(unit(rng)) * 3, 1, 1 + std::fabs(unit(rng))});
                t->SetRotation(Quaternion::Euler(unit(rng) * 90, unit(rng) * 180, 0));
                break;
            default:  // a shape change, then a move before anything asked
                if (auto* b = dynamic_cast<BoxCollider*>(c)) b->SetSize({size(rng) * 3, size(rng), size(rng)});
                t->SetPosition(t->GetPosition() + Vector3(9, 0, 9));
                break;
        }
        const std::string what = "move " + std::to_string(k);
        probe(before, what + " (earlier place)");
        probe(c->GetBounds().center, what + " (new place)");
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(hits, 300);  // the probes land on things, not only on empty ground
    // Every parent scaled at once, queried once: children far from the
    // parent end up far from where they stood.
    for (auto& p : parents) p->GetTransform()->SetLocalScale({4, 1, 4});
    for (size_t i = 0; i < all.size(); i += 10) probe(all[i]->GetBounds().center, "all parents scaled");
}

TEST_F(PhysicsTest, HeightFieldSurfaceAndRays) {
    // 3 x 3 samples over 10 x 10 units from (100, 0, 200); a 2-unit bump in the middle.
    auto field = Make<HeightFieldCollider>("terrain", {100, 0, 200});
    field->SetResolution(3, 3);
    field->SetSize({10, 2, 10});
    field->SetHeights({0, 0, 0, 0, 1, 0, 0, 0, 0.5f});
    float y = 0;
    ASSERT_TRUE(field->SampleHeight(105, 205, y));
    EXPECT_NEAR(y, 2.0f, 1e-5f);
    ASSERT_TRUE(field->SampleHeight(102.5f, 202.5f, y));
    EXPECT_NEAR(y, 1.0f, 1e-5f);
    EXPECT_FALSE(field->SampleHeight(99, 205, y));

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    for (int k = 0; k < 200; ++k) {
        // Slanted rays from above land where the surface is.
        const Vector3 o(95 + 20 * u(rng), 10, 195 + 20 * u(rng));
        const Vector3 d(u(rng) - 0.5f, -1, u(rng) - 0.5f);
        RaycastHit hit;
        const bool got = Physics::Raycast(Ray(o, d), &hit);
        if (!got) continue;
        ASSERT_TRUE(field->SampleHeight(hit.point.x, hit.point.z, y)) << k;
        EXPECT_NEAR(hit.point.y, y, 1e-3f) << k;
        EXPECT_GT(hit.normal.y, 0) << k;
    }
    // Samples that do not fill the resolution: no surface at all.
    field->SetHeights({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast(Ray({105, 10, 205}, kDown)));
    field->SetHeights({0, 0, 0, 0, NAN, 0, 0, 0, 0});
    EXPECT_FALSE(Physics::Raycast(Ray({105, 10, 205}, kDown)));
}

TEST_F(PhysicsTest, UnsoundRaysHitNothing) {
    Make<BoxCollider>("box", {0, 0, 0})->SetSize({100, 100, 100});
    EXPECT_TRUE(Physics::Raycast(Ray({0, 100, 0}, kDown)));
    EXPECT_FALSE(Physics::Raycast(Ray({NAN, 100, 0}, kDown)));
    EXPECT_FALSE(Physics::Raycast(Ray({INFINITY, 100, 0}, kDown)));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 100, 0), Vector3::zero()));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 100, 0}, kDown), nullptr, NAN));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 100, 0}, kDown), nullptr, -1));
}

TEST_F(PhysicsTest, CharacterControllerSlidesAlongWallsAndStandsOnFloors) {
    auto wall = Make<BoxCollider>("wall", {5, 1, 0});  // the face toward the mover at x 4.5
    wall->SetSize({1, 4, 40});
    auto cc = Make<CharacterController>("mover", {0, 1, 0});
    cc->SetRadius(0.5f);
    cc->SetHeight(2);
    Transform* t = cc->GetTransform();

    // Diagonally into the wall: stopped in X at the wall, carried on in Z.
    int32_t flags = cc->Move({10, 0, 6});
    EXPECT_NEAR(t->GetPosition().x, 4.0f, 0.02f);
    EXPECT_NEAR(t->GetPosition().z, 6.0f, 0.02f);
    EXPECT_TRUE(flags & static_cast<int32_t>(CollisionFlags::Sides));
    EXPECT_FALSE(cc->IsGrounded());

    // Down onto a floor mesh: it stands on it (capsule bottom at y 0).
    auto floor = Make<MeshCollider>("floor", {0, 0, 0});
    floor->GetTransform()->SetLocalScale({50, 1, 50});
    floor->SetSharedMesh(Quad());
    flags = cc->Move({0, -5, 0});
    EXPECT_NEAR(t->GetPosition().y, 1.0f, 0.02f);
    EXPECT_TRUE(cc->IsGrounded());

    // Another controller blocks; a trigger or an ignored layer pair does not.
    t->SetPosition({0, 1, 0});
    auto other = Make<CharacterController>("other", {-3, 1, 0});
    cc->Move({-5, 0, 0});
    EXPECT_NEAR(t->GetPosition().x, -2.0f, 0.02f);
    other->SetIsTrigger(true);
    t->SetPosition({0, 1, 0});
    cc->Move({-5, 0, 0});
    EXPECT_NEAR(t->GetPosition().x, -5.0f, 0.02f);
    other->SetIsTrigger(false);
    other->GetGameObject()->SetLayer(9);
    Physics::IgnoreLayerCollision(0, 9);
    t->SetPosition({0, 1, 0});
    cc->Move({-5, 0, 0});
    EXPECT_NEAR(t->GetPosition().x, -5.0f, 0.02f);

    // Nothing moves for a non-finite motion or a switched-off controller.
    const Vector3 before = t->GetPosition();
    cc->Move({NAN, 0, 0});
    cc->SetEnabled(false);
    cc->Move({1, 0, 0});
    EXPECT_TRUE(Vector3::Approximately(t->GetPosition(), before, 1e-6f));
}

// Crowds push each other all the time: three controllers stand on each
// point of a loop and walk it together, among walls, a lying capsule, a
// floor they press into, a trigger and a layer they ignore. Every move must
// land exactly where the plain slide rule puts it, with the same contact
// flags, whatever the world keeps between rounds and moves.
TEST_F(PhysicsTest, CrowdedMovesLandExactlyWhereThePlainSlideRulePutsThem) {
    std::vector<Ref<Collider>> all;
    auto floor = Make<MeshCollider>("floor", {20, 0, 20});
    floor->GetTransform()->SetLocalScale({40, 1, 40});
    floor->SetSharedMesh(Quad());
    all.push_back(floor);
    const std::pair<Vector3, Vector3> walls[] = {{{7.5f, 1, -1.2f}, {0.6f, 3, 1.5f}}, {{15.8f, 1, 9}, {1.2f, 3, 0.8f}}};
    for (const auto& [at, size] : walls) {
        auto w = Make<BoxCollider>("wall", at);
        w->SetSize(size);
        w->GetTransform()->SetRotation(Quaternion::Euler(0, 30, 0));
        all.push_back(w);
    }
    auto log = Make<CapsuleCollider>("log", {0.5f, 0.4f, 8});
    log->SetDirection(CapsuleCollider::Direction::X);
    log->SetRadius(0.4f);
    log->SetHeight(3);
    all.push_back(log);

    // A square loop of 16 cells a side.
    std::vector<Vector3> loop;
    for (int k = 0; k < 64; ++k) {
        const int side = k / 16, t = k % 16;
        const float x = side == 0 ? t : side == 1 ? 16 : side == 2 ? 16 - t : 0;
        const float z = side == 0 ? 0 : side == 1 ? t : side == 2 ? 16 : 16 - t;
        loop.push_back({x + 0.5f, 1, z + 0.5f});
    }
    Physics::IgnoreLayerCollision(0, 9);
    std::vector<Ref<CharacterController>> movers;
    std::vector<size_t> next;
    for (int i = 0; i < 192; ++i) {
        const size_t at = static_cast<size_t>(i) % loop.size();
        auto cc = Make<CharacterController>("mover", loop[at], i % 50 == 7 ? 9 : 0);
        cc->SetHeight(i % 2 ? 1.8f : 2.0f);
        cc->SetRadius(i % 5 == 0 ? 0.45f : 0.5f);
        if (i % 3 == 1) cc->GetTransform()->SetRotation(Quaternion::Euler(0, static_cast<float>(i * 37 % 360), 0));
        if (i % 41 == 0) cc->GetTransform()->SetLocalScale({1.2f, 1, 1.2f});
        if (i % 61 == 5) cc->SetIsTrigger(true);
        all.push_back(cc);
        movers.push_back(cc);
        next.push_back((at + 1) % loop.size());
    }
    int pushedMoves = 0;
    for (int frame = 0; frame < 30; ++frame) {
        for (size_t i = 0; i < movers.size(); ++i) {
            CharacterController& cc = *movers[i];
            const Vector3 at = cc.GetTransform()->GetPosition();
            Vector3 to = loop[next[i]] - at;
            to.y = 0;
            if (to.magnitude() < 0.4f) next[i] = (next[i] + 1) % loop.size();
            // A few long strides, carried out of the first query's reach;
            // a few too short to move at all.
            const float length = frame % 10 == 3 && i % 7 == 0 ? 4.0f : (frame == 5 && i % 11 == 0 ? 1e-4f : 1 / 3.0f);
            const Vector3 motion = to.normalized() * length + Vector3(0, -0.05f, 0);
            const Slide want = ReferenceMove(all, cc, motion);
            const int32_t flags = cc.Move(motion);
            const Vector3 got = cc.GetTransform()->GetPosition();
            ASSERT_TRUE(got.x == want.pos.x && got.y == want.pos.y && got.z == want.pos.z)
                << "frame " << frame << " mover " << i << ": (" << got.x << ", " << got.y << ", " << got.z
                << ") against (" << want.pos.x << ", " << want.pos.y << ", " << want.pos.z << ")";
            ASSERT_EQ(flags, want.flags) << "frame " << frame << " mover " << i;
            if (flags & static_cast<int32_t>(CollisionFlags::Sides)) ++pushedMoves;
        }
    }
    // The crowd did push: most moves met another mover or a wall.
    EXPECT_GT(pushedMoves, 30 * 192 / 2);
}

// Closest points of upright segments (standing movers take a short way
// there), against the least distance over a fine sampling of both.
TEST_F(PhysicsTest, ClosestPointsOfUprightSegmentsAreTheNearestPair) {
    struct Seg {
        Vector3 p, q;
    };
    const std::pair<Seg, Seg> cases[] = {
        {{{0, 0, 0}, {0, 2, 0}}, {{1, 0.5f, 0.3f}, {1, 2.5f, 0.3f}}},    // side by side, heights overlap
        {{{0, 2, 0}, {0, 0, 0}}, {{1, 2.5f, 0}, {1, 0.5f, 0}}},          // ends given top first
        {{{0, 0, 0}, {0, 1, 0}}, {{0.5f, 3, 0}, {0.5f, 4, 0}}},          // the other wholly above
        {{{0, 3, 0}, {0, 4, 0}}, {{0.5f, 0, -0.2f}, {0.5f, 1, -0.2f}}},  // wholly below
        {{{2, 1, 2}, {2, 1, 2}}, {{2.5f, 0, 2}, {2.5f, 3, 2}}},          // a point beside a segment
        {{{0, 0, 0}, {0, 2, 0}}, {{0, 1, 0}, {0, 3, 0}}},                // the same axis
    };
    for (const auto& [one, two] : cases) {
        Vector3 c1, c2;
        shape_math::ClosestSegmentSegment(one.p, one.q, two.p, two.q, c1, c2);
        float least = INFINITY;
        for (int i = 0; i <= 400; ++i)
            for (int j = 0; j <= 400; ++j)
                least = std::min(least, Vector3::Distance(Vector3::Lerp(one.p, one.q, i / 400.0f),
                                                          Vector3::Lerp(two.p, two.q, j / 400.0f)));
        SCOPED_TRACE(testing::Message() << one.p.x << "," << one.p.y << " / " << two.p.x << "," << two.p.y);
        EXPECT_NEAR(Vector3::Distance(c1, c2), least, 1e-5f);
        // Each point lies on its own segment.
        EXPECT_EQ(c1.x, one.p.x);
        EXPECT_EQ(c1.z, one.p.z);
        EXPECT_GE(c1.y, std::min(one.p.y, one.q.y));
        EXPECT_LE(c1.y, std::max(one.p.y, one.q.y));
        EXPECT_EQ(c2.x, two.p.x);
        EXPECT_EQ(c2.z, two.p.z);
        EXPECT_GE(c2.y, std::min(two.p.y, two.q.y));
        EXPECT_LE(c2.y, std::max(two.p.y, two.q.y));
    }
}

// Shapes reaching into the capsule by no more than the skin width are
// contact, not overlap: the controller keeps its course past them, while
// anything deeper still pushes it out to within the skin.
TEST_F(PhysicsTest, ControllerIgnoresOverlapsWithinItsSkinAndPushesOutOfDeeperOnes) {
    auto cc = Make<CharacterController>("mover", {0, 1, 0});
    auto other = Make<CharacterController>("other", {1, 1, 0});
    Transform* t = cc->GetTransform();
    const float skin = CharacterController::kDefaultSkinWidth;
    ASSERT_EQ(cc->GetSkinWidth(), skin);
    // A step straight up keeps the two axes as far apart as they were.
    const Vector3 up(0, 0.01f, 0);
    struct Case {
        float depth;  // how far the other capsule reaches in
        bool pushed;
    };
    for (const Case& c : {Case{0, false}, Case{skin * 0.5f, false}, Case{skin * 0.99f, false}, Case{skin * 3, true},
                          Case{0.05f, true}}) {
        SCOPED_TRACE(c.depth);
        const Vector3 start(c.depth, 1, 0);
        t->SetPosition(start);
        const int32_t flags = cc->Move(up);
        const Vector3 got = t->GetPosition();
        if (!c.pushed) {
            const Vector3 want = start + up;
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z)
                << got.x << ", " << got.y << ", " << got.z;
            EXPECT_EQ(flags, 0);
        } else {
            EXPECT_LT(got.x, start.x - c.depth * 0.5f);
            EXPECT_GE(1 - (other->GetTransform()->GetPosition().x - got.x), -1e-6f);  // apart, or
            EXPECT_LE(1 - (other->GetTransform()->GetPosition().x - got.x), skin);    // within the skin
            EXPECT_EQ(flags, static_cast<int32_t>(CollisionFlags::Sides));
        }
    }

    // With no skin even a rounding-sized overlap pushes.
    cc->SetSkinWidth(0);
    t->SetPosition({skin * 0.5f, 1, 0});
    EXPECT_EQ(cc->Move(up), static_cast<int32_t>(CollisionFlags::Sides));
    EXPECT_LT(t->GetPosition().x, skin * 0.5f);
    // An unsound skin counts as none, never as leave to pass through.
    for (float bad : {NAN, INFINITY}) {
        cc->SetSkinWidth(bad);
        t->SetPosition({0.3f, 1, 0});
        EXPECT_EQ(cc->Move(up), static_cast<int32_t>(CollisionFlags::Sides));
        EXPECT_LE(1 - (other->GetTransform()->GetPosition().x - t->GetPosition().x), 1e-5f);
    }

    // A neighbour that grows, or turns, between moves pushes at its new shape.
    cc->SetSkinWidth(skin);
    t->SetPosition({0, 1, 0});
    EXPECT_EQ(cc->Move(up), 0);  // just touching
    other->SetRadius(0.8f);
    EXPECT_EQ(cc->Move(up), static_cast<int32_t>(CollisionFlags::Sides));
    EXPECT_NEAR(t->GetPosition().x, -0.3f, 1e-5f);
    other->SetRadius(0.5f);
    other->SetHeight(4.0f);
    other->GetTransform()->SetPosition({2.2f, 1, 0});
    t->SetPosition({0, 1, 0});
    EXPECT_EQ(cc->Move(up), 0);
    other->GetTransform()->SetRotation(Quaternion::Euler(0, 0, 90));  // now lying along X, its end at x 0.7
    EXPECT_EQ(cc->Move(up), static_cast<int32_t>(CollisionFlags::Sides));
    EXPECT_LT(t->GetPosition().x, 0.0f);
}

// Stacked movers walking off together: after each move the mover overlaps
// none of the others deeper than the skin width.
TEST_F(PhysicsTest, StackedMoversEndEachMoveWithinTheSkinOfEachOther) {
    std::vector<Ref<CharacterController>> stack;
    for (int i = 0; i < 3; ++i) stack.push_back(Make<CharacterController>("stacked", {5, 1, 5}));
    const float skin = CharacterController::kDefaultSkinWidth;
    // They stand upright at one height: overlap is the two radii less the
    // level distance of their axes.
    const auto deepest = [&](const CharacterController& self) {
        const Vector3 at = self.GetTransform()->GetPosition();
        float worst = -1;
        for (const auto& o : stack) {
            if (o.get() == &self) continue;
            Vector3 d = o->GetTransform()->GetPosition() - at;
            EXPECT_EQ(d.y, 0.0f);
            d.y = 0;
            worst = std::max(worst, self.GetRadius() + o->GetRadius() - d.magnitude());
        }
        return worst;
    };
    for (int frame = 0; frame < 20; ++frame)
        for (size_t i = 0; i < stack.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " mover " << i);
            // Each heads for the same point ahead, so they keep crowding.
            Vector3 to = Vector3(5 + frame * 0.3f, 1, 5) - stack[i]->GetTransform()->GetPosition();
            to.y = 0;
            stack[i]->Move(to.magnitude() > 1e-3f ? to.normalized() * 0.3f : Vector3(0.3f, 0, 0));
            EXPECT_LE(deepest(*stack[i]), skin + 1e-6f);
        }
}

TEST_F(PhysicsTest, ScreenPointRayPicksWhatTheCameraSees) {
    Screen::SetResolution(800, 600, true);
    Ref<GameObject> go = GameObject::Create("Main Camera");
    auto cam = go->AddComponent<Camera>();
    go->GetTransform()->SetPosition({0, 10, -10});
    go->GetTransform()->LookAt(Vector3(0, 0, 0));
    auto target = Make<CapsuleCollider>("target", {0, 0, 0});
    const Vector3 screen = cam->WorldToScreenPoint({0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(screen), &hit));
    EXPECT_EQ(hit.collider, target);
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay({screen.x + 200, screen.y, 0}), &hit));
}

TEST_F(PhysicsTest, LayerCullDistances) {
    Ref<GameObject> go = GameObject::Create("cam");
    auto cam = go->AddComponent<Camera>();
    cam->SetFarClipPlane(100);
    std::vector<float> d(32, 0.0f);
    d[12] = 60;
    d[13] = 70;
    d[14] = 500;  // beyond the far plane: the far plane holds
    ASSERT_TRUE(cam->SetLayerCullDistances(d));
    EXPECT_FLOAT_EQ(cam->GetCullDistance(12), 60);
    EXPECT_FLOAT_EQ(cam->GetCullDistance(13), 70);
    EXPECT_FLOAT_EQ(cam->GetCullDistance(14), 100);
    EXPECT_FLOAT_EQ(cam->GetCullDistance(0), 100);
    EXPECT_TRUE(cam->IsVisible(12, {0, 0, 59}));
    EXPECT_FALSE(cam->IsVisible(12, {0, 0, 61}));
    EXPECT_TRUE(cam->IsVisible(0, {0, 0, 99}));
    EXPECT_FALSE(cam->IsVisible(0, {0, 0, -5}));   // behind
    EXPECT_TRUE(cam->IsVisible(12, {50, 0, 50}));  // planar: only the depth counts
    cam->SetLayerCullSpherical(true);
    EXPECT_FALSE(cam->IsVisible(12, {50, 0, 50}));
    cam->SetCullingMask(~(1 << 12));
    EXPECT_FALSE(cam->IsVisible(12, {0, 0, 10}));
    // A short list is padded; a long one changes nothing.
    ASSERT_TRUE(cam->SetLayerCullDistances({0, 30}));
    EXPECT_EQ(cam->GetLayerCullDistances().size(), 32u);
    EXPECT_FLOAT_EQ(cam->GetCullDistance(1), 30);
    EXPECT_FLOAT_EQ(cam->GetCullDistance(12), 100);
    EXPECT_FALSE(cam->SetLayerCullDistances(std::vector<float>(33, 5.0f)));
    EXPECT_FLOAT_EQ(cam->GetCullDistance(1), 30);
}

TEST_F(PhysicsTest, MoviePlaysFilesOfTheDataFolderOnly) {
    const std::filesystem::path dir = std::filesystem::path(readonly.Path()) / "movies";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "intro.mp4") << "x";
    EXPECT_TRUE(MoviePlayer::PlayFullScreen("movies/intro.mp4", Color::black(), FullScreenMovieControlMode::Hidden));
    EXPECT_EQ(MoviePlayer::GetLastRequest().path, "movies/intro.mp4");
    EXPECT_EQ(MoviePlayer::GetLastRequest().controls, FullScreenMovieControlMode::Hidden);
    EXPECT_FALSE(MoviePlayer::PlayFullScreen("missing.mp4", Color::black(), FullScreenMovieControlMode::Full));
    EXPECT_FALSE(MoviePlayer::PlayFullScreen("../movies/intro.mp4", Color::black(), FullScreenMovieControlMode::Full));
    EXPECT_EQ(MoviePlayer::GetPlayCount(), 3);
}
