/*
 * Checks rotation, vector, scalar, colour, rectangle and box arithmetic against hand-worked
 * values, then checks that object transforms combine those values correctly through a parent
 * chain. Most tests run a small table or a line of direct calls, but one compares Euler rotations
 * with matrices computed by a Python child process. The expected values fix the conventions the
 * rest of the engine relies on: angles in degrees, forward as +Z, and a positive turn about Y
 * taking forward to right. Transform tests build a fresh hierarchy and change it step by step, so
 * later expectations in one test depend on the earlier calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/ByteColor.h"
#include "engine/FloatMath.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Transform.h"
#include "engine/Vector4.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

// The arguments are evaluated again for the message when the check fails, so they must have no
// side effects. Expected values are written as Vector3(...) because the preprocessor would split a
// bare braced list at its commas.
#define EXPECT_VEC3_NEAR(a, b)                                                                                         \
    EXPECT_TRUE(Vector3::Approximately((a), (b), 1e-4f))                                                               \
        << "got (" << (a).x << ", " << (a).y << ", " << (a).z << ") want (" << (b).x << ", " << (b).y << ", " << (b).z \
        << ")"

// The script is passed to the shell inside single quotes, so it must not contain one itself. Only
// standard output is collected.
std::string RunPython(const std::string& script) {
    std::string cmd = "python3 -c '" + script + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // This covers a failure to start the shell. If python3 itself is absent, popen still succeeds
    // and the output is simply empty, so callers must check how much came back.
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// For tests that create GameObjects or read the captured log; the pure value tests use plain TEST
// and do without the harness.
class TransformMathTest : public support::EngineHarness {};

}  // namespace

// The single-axis rows fix the sign of each turn, and the two-axis rows fix the order. For {0, 90,
// 90}, applying Y first would leave up alone and Z would then take it left, not forward.
TEST(QuaternionMath, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        // Z first (up -> left), then Y (left -> forward): the order shows.
        {{0, 90, 90}, Vector3::up(), Vector3::forward()},
        // X first (forward -> down); Y then leaves down alone.
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::right(), Vector3::left()},
    };
    for (const auto& c : cases) {
        Vector3 got = Quaternion::Euler(c.euler) * c.in;
        EXPECT_VEC3_NEAR(got, c.out);
    }
    EXPECT_VEC3_NEAR(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
}

// Each printed row holds nine numbers: three angles, a vector, and that vector after rotation. The
// fixed seed gives the same rows each run, and the range of -400 to 400 degrees also covers angles
// beyond a full turn.
TEST(QuaternionMath, EulerAgreesWithRotationMatricesFromPython) {
    // Independent oracle: R = Ry * Rx * Rz built from plain matrices in Python.
    const char* script =
        "import math, random\n"
        "random.seed(7)\n"
        "def rx(a): c,s=math.cos(a),math.sin(a); return [[1,0,0],[0,c,-s],[0,s,c]]\n"
        "def ry(a): c,s=math.cos(a),math.sin(a); return [[c,0,s],[0,1,0],[-s,0,c]]\n"
        "def rz(a): c,s=math.cos(a),math.sin(a); return [[c,-s,0],[s,c,0],[0,0,1]]\n"
        "def mul(a,b): return [[sum(a[i][k]*b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]\n"
        "for _ in range(40):\n"
        "  e=[random.uniform(-400,400) for _ in range(3)]\n"
        "  v=[random.uniform(-5,5) for _ in range(3)]\n"
        "  r=mul(ry(math.radians(e[1])),mul(rx(math.radians(e[0])),rz(math.radians(e[2]))))\n"
        "  o=[sum(r[i][k]*v[k] for k in range(3)) for i in range(3)]\n"
        "  print(*(e+v+o))\n";
    std::istringstream in(RunPython(script));
    int rows = 0;
    float e[3], v[3], o[3];
    // Extraction fails at the end of the output or at the first malformed number, and either one
    // ends the loop.
    while (in >> e[0] >> e[1] >> e[2] >> v[0] >> v[1] >> v[2] >> o[0] >> o[1] >> o[2]) {
        ++rows;
        Quaternion q = Quaternion::Euler(e[0], e[1], e[2]);
        Vector3 got = q * Vector3(v[0], v[1], v[2]);
        // Components reach 5, so a vector can be about 8.7 long; the tolerance is ten times wider
        // than the macro's to leave room for float rounding at that size.
        EXPECT_TRUE(Vector3::Approximately(got, Vector3(o[0], o[1], o[2]), 1e-3f)) << "row " << rows;
        // And the angles read back describe the same rotation.
        EXPECT_TRUE(Quaternion::Approximately(Quaternion::Euler(q.eulerAngles()), q, 0.05f)) << "row " << rows;
    }
    // Without this count, a missing interpreter would give no rows and the test would pass having
    // compared nothing.
    EXPECT_EQ(rows, 40);
}

// Several angle triples can describe one rotation, so the inputs keep X between -90 and 90
// degrees, or at its equivalent 270, where the original triple can be expected back. Negative
// angles wrap: -10 reads as 350.
TEST(QuaternionMath, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},    {{45, 0, 0}, {45, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},       {{89, 120, 200}, {89, 120, 200}},
        {{270, 0, 0}, {270, 0, 0}},  // straight up: Z folds into Y
        {{90, 30, 0}, {90, 30, 0}},
    };
    for (const auto& c : cases) {
        // The comparison is plain, not modulo 360, so a zero angle that came back as 359.99
        // through rounding would fail.
        Vector3 got = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_TRUE(Vector3::Approximately(got, c.out, 0.02f))
            << c.in.x << "," << c.in.y << "," << c.in.z << " -> " << got.x << "," << got.y << "," << got.z;
    }
}

TEST(QuaternionMath, LookRotationSlerpInverseAngle) {
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    // Looking straight up or down leaves the direction parallel to up, so the heading is not
    // determined; this row and the next fix it at zero.
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::up()), Quaternion::Euler(270, 0, 0)));
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::down()), Quaternion::Euler(90, 0, 0)));
    // With right as the up hint, the view must roll: 270 degrees about Z takes up to right while
    // forward stays put.
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::LookRotation(Vector3::forward(), Vector3::right()),
                                          Quaternion::Euler(0, 0, 270)));
    // A zero direction has nothing to look along and must give identity rather than NaN.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // The lengths differ from one, so the direction has to be normalised. The last entry points
    // almost straight back, close to a half turn, where the quaternion's w is near zero.
    Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, 1}, {0, -1, -1}, {0.001f, 0, -1}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_VEC3_NEAR(q * Vector3::forward(), d.normalized());
        EXPECT_GT((q * Vector3::up()).y, -1e-4f);  // up stays on the upper side
    }

    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 2.0f), b));  // clamped
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(b, b), 0.0f, 1e-3f);
    Quaternion c = Quaternion::Euler(12, 34, 56);
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::Inverse(c) * c, Quaternion::identity()));
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()) * Vector3::forward(),
                     Vector3::right());
    // Opposite vectors have a zero cross product and no unique axis, so only the rotated result is
    // checked, not which axis was picked.
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(), Vector3::down());
    EXPECT_NEAR(Quaternion::Dot(c, c), 1.0f, 1e-5f);
}

TEST(VectorMath, EqualityToleranceAndHelpers) {
    // These two lines bracket the equality tolerance: a difference of 1e-6 is ignored and one of
    // 1e-4 is not.
    EXPECT_TRUE(Vector3(1, 0, 0) == Vector3(1 + 1e-6f, 0, 0));
    EXPECT_FALSE(Vector3(1, 0, 0) == Vector3(1 + 1e-4f, 0, 0));
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.001f));
    EXPECT_VEC3_NEAR(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_VEC3_NEAR(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
    // A step longer than the remaining distance stops at the target instead of passing it.
    EXPECT_VEC3_NEAR(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0));
    EXPECT_VEC3_NEAR(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), Vector3(10, 0, 0));
    EXPECT_VEC3_NEAR(Vector3::ProjectOnPlane({1, 1, 0}, Vector3::up()), Vector3(1, 0, 0));
    EXPECT_VEC3_NEAR(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    // Normalising zero must not divide by its length.
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4));
    EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.01f));  // the last component counts too

    EXPECT_TRUE(FloatMath::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(FloatMath::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(FloatMath::Approximately(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(FloatMath::Round(2.5f), 2.0f);  // half to even
    EXPECT_FLOAT_EQ(FloatMath::Round(3.5f), 4.0f);
    EXPECT_EQ(FloatMath::RoundToInt(-2.5f), -2);
    // Zero counts as positive, so the result here is 1 and not 0.
    EXPECT_FLOAT_EQ(FloatMath::Sign(0.0f), 1.0f);
    // The shortest signed turn: 10 - 350 = -340, which wraps to 20.
    EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(10, 350), -20.0f);
    // Negative input wraps up into the range, where fmod would give -1.
    EXPECT_FLOAT_EQ(FloatMath::Repeat(-1.0f, 360.0f), 359.0f);
    // The value climbs to 2 and then comes back, so 3 lands on 1.
    EXPECT_FLOAT_EQ(FloatMath::PingPong(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(FloatMath::MoveTowards(5, 0, 2), 3.0f);
    EXPECT_FLOAT_EQ(FloatMath::Clamp(7.0f, 0.0f, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(FloatMath::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_NEAR(FloatMath::Deg2Rad * 180.0f, 3.14159265f, 1e-6f);
}

TEST(ValueTypes, ColorRectBounds) {
    // 0.5 * 255 = 127.5 must round to 128; truncating would give 127. The trip back therefore
    // yields 128/255, about 0.502, not 0.5.
    ByteColor c32(Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(c32, ByteColor(255, 128, 0, 255));
    Color back = c32;
    EXPECT_NEAR(back.g, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));

    // Position then size: x runs from 10 to 110 and y from 20 to 70. Rectangles that merely touch
    // at x = 110 do not overlap.
    Rect r(10, 20, 100, 50);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({110, 20}));  // max edge excluded
    EXPECT_TRUE(r.Overlaps(Rect(100, 60, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(110, 20, 5, 5)));
    EXPECT_EQ(r.center(), Vector2(60, 45));

    // Centre then full size, so the box runs from -1 to 1 on each axis. Unlike Rect, its maximum
    // corner is inside.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    // Only the maximum x grows, from 1 to 3; the other faces must stay where they were.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_VEC3_NEAR(b.min(), Vector3(-1, -1, -1));
    EXPECT_VEC3_NEAR(b.max(), Vector3(3, 1, 1));
    // This box starts at x = 3, exactly where b now ends, so touching counts as intersecting.
    EXPECT_TRUE(b.Intersects(Bounds({3.5f, 0, 0}, {1, 1, 1})));
}

TEST_F(TransformMathTest, WorldValuesGoThroughTheParents) {
    Ref<GameObject> p = GameObject::Create("p");
    Ref<GameObject> c = GameObject::Create("c");
    Transform* pt = p->GetTransform();
    Transform* ct = c->GetTransform();
    pt->SetLocalPosition({1, 2, 3});
    pt->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    pt->SetLocalScale({2, 2, 2});
    ct->SetParent(pt, false);
    ct->SetLocalPosition({1, 0, 0});
    // (1,2,3) + Ry(90) * (2,0,0) = (1,2,3) + (0,0,-2)
    EXPECT_VEC3_NEAR(ct->GetPosition(), Vector3(1, 2, 1));
    EXPECT_VEC3_NEAR(ct->GetLossyScale(), Vector3(2, 2, 2));
    EXPECT_VEC3_NEAR(ct->GetForward(), Vector3::right());
    EXPECT_VEC3_NEAR(pt->InverseTransformPoint(ct->GetPosition()), Vector3(1, 0, 0));
    Vector3 p0(0.3f, -7, 12);
    EXPECT_VEC3_NEAR(pt->InverseTransformPoint(pt->TransformPoint(p0)), p0);
    // A vector takes the parent's scale and rotation but not its position; a direction, on the
    // next line, takes the rotation alone and keeps its length.
    EXPECT_VEC3_NEAR(pt->TransformVector({1, 0, 0}), Vector3(0, 0, -2));
    EXPECT_VEC3_NEAR(pt->TransformDirection({1, 0, 0}), Vector3(0, 0, -1));

    ct->SetPosition({5, 5, 5});
    EXPECT_VEC3_NEAR(ct->GetPosition(), Vector3(5, 5, 5));
    // The parent is turned 90 degrees about Y, so a world rotation of identity needs a local one
    // of -90, read back as 270.
    ct->SetRotation(Quaternion::identity());
    EXPECT_TRUE(Quaternion::Approximately(ct->GetLocalRotation(), Quaternion::Euler(0, 270, 0)));
    EXPECT_TRUE(Vector3::Approximately(ct->GetEulerAngles(), Vector3::zero(), 0.01f));
    EXPECT_TRUE(Vector3::Approximately(ct->GetLocalEulerAngles(), Vector3(0, 270, 0), 0.01f));
}

TEST_F(TransformMathTest, SetParentKeepsWorldOrLocalValues) {
    Ref<GameObject> p = GameObject::Create("p");
    Ref<GameObject> c = GameObject::Create("c");
    p->GetTransform()->SetLocalPosition({10, 0, 0});
    p->GetTransform()->SetLocalScale({2, 4, 1});
    c->GetTransform()->SetLocalPosition({1, 1, 1});
    c->GetTransform()->SetParent(p->GetTransform(), true);
    EXPECT_VEC3_NEAR(c->GetTransform()->GetPosition(), Vector3(1, 1, 1));
    // Keeping the world place means undoing the parent: (1 - 10) / 2 = -4.5 and 1 / 4 = 0.25. The
    // local scale shrinks likewise, so the lossy scale stays at one.
    EXPECT_VEC3_NEAR(c->GetTransform()->GetLocalPosition(), Vector3(-4.5f, 0.25f, 1));
    EXPECT_VEC3_NEAR(c->GetTransform()->GetLossyScale(), Vector3(1, 1, 1));
    // With false the local values survive instead, so what was the local position becomes the
    // world position.
    c->GetTransform()->SetParent(nullptr, false);
    EXPECT_VEC3_NEAR(c->GetTransform()->GetPosition(), Vector3(-4.5f, 0.25f, 1));

    // Cycles are refused.
    c->GetTransform()->SetParent(p->GetTransform());
    p->GetTransform()->SetParent(c->GetTransform());
    // A refused call leaves the hierarchy as it was and reports through the log, so p is still a
    // root and c still its child.
    EXPECT_EQ(p->GetTransform()->GetParent(), nullptr);
    c->GetTransform()->SetParent(c->GetTransform());
    EXPECT_EQ(c->GetTransform()->GetParent(), p->GetTransform());
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot be parented"));
}

TEST_F(TransformMathTest, ChildrenFindAndSiblingOrder) {
    Ref<GameObject> root = GameObject::Create("root");
    auto add = [&](const char* name, Transform* parent) {
        Ref<GameObject> g = GameObject::Create(name);
        g->GetTransform()->SetParent(parent, false);
        return g;
    };
    auto a = add("a", root->GetTransform());
    auto b = add("b", root->GetTransform());
    auto c = add("c", root->GetTransform());
    auto deep = add("deep", b->GetTransform());
    deep->SetActive(false);
    Transform* rt = root->GetTransform();
    EXPECT_EQ(rt->GetChildCount(), 3);
    EXPECT_EQ(rt->GetChild(1), b->GetTransform());
    // An index past the last child gives null.
    EXPECT_EQ(rt->GetChild(3), nullptr);
    EXPECT_EQ(rt->Find("b/deep"), deep->GetTransform());  // inactive found by Transform::Find
    EXPECT_EQ(rt->Find("b/nope"), nullptr);
    // rt has no parent, so a path that climbs out of it finds nothing.
    EXPECT_EQ(rt->Find("../a"), nullptr);
    EXPECT_FALSE(GameObject::Find("root/b/deep"));  // GameObject::Find wants active objects
    EXPECT_EQ(GameObject::Find("root/b"), b);
    EXPECT_EQ(GameObject::Find("/root"), root);
    // A leading slash starts the search at the roots, and b is a child of root.
    EXPECT_FALSE(GameObject::Find("/b"));
    // The order goes from a, b, c to c, a, b, which puts a at index 1; moving a last then gives c,
    // b, a.
    c->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(rt->GetChild(0), c->GetTransform());
    EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 1);
    a->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(rt->GetChild(2), a->GetTransform());
    EXPECT_EQ(deep->GetTransform()->GetRoot(), rt);
    EXPECT_TRUE(deep->GetTransform()->IsChildOf(rt));
}

TEST_F(TransformMathTest, LookAtTranslateRotate) {
    Ref<GameObject> g = GameObject::Create("g");
    Transform* t = g->GetTransform();
    t->SetPosition({0, 0, 0});
    t->LookAt(Vector3(10, 0, 0));
    EXPECT_VEC3_NEAR(t->GetForward(), Vector3::right());
    t->Translate({0, 0, 2});  // along its own forward
    EXPECT_VEC3_NEAR(t->GetPosition(), Vector3(2, 0, 0));
    t->Translate({0, 0, 2}, Space::World);
    EXPECT_VEC3_NEAR(t->GetPosition(), Vector3(2, 0, 2));
    t->SetRotation(Quaternion::identity());
    t->Rotate({0, 90, 0});
    EXPECT_VEC3_NEAR(t->GetForward(), Vector3::right());
    t->SetPosition({1, 0, 0});
    // Turning (1, 0, 0) by 90 degrees about Y through the origin moves it to (0, 0, -1), the same
    // sense of turn that takes forward to right.
    t->RotateAround(Vector3::zero(), Vector3::up(), 90);
    EXPECT_VEC3_NEAR(t->GetPosition(), Vector3(0, 0, -1));
}
