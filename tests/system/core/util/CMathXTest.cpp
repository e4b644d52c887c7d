/*
 * Checks the grid, angle, distance and bit helpers of CMathX, the Bezier curve and UtilVector's
 * cell centring against values worked out by hand. Grid steps run on the xz plane, with the height
 * taken from a fake floor set by the fixture. Several helpers also leave their result in a shared
 * tmpPos, so a check of that field must come straight after the call it belongs to.
 */
#include "system/core/util/CMathX.h"

#include <gtest/gtest.h>

#include <cmath>

#include "system/core/util/Bezier.h"
#include "support/CoreTestServices.h"
#include "system/core/util/UtilVector.h"

using engine::Vector2;
using engine::Vector3;

namespace {

std::string Show(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void ExpectNear(Vector3 got, Vector3 want, float eps = 1e-4f) {
    EXPECT_TRUE(Vector3::Approximately(got, want, eps)) << Show(got) << " want " << Show(want);
}

class CMathXTest : public ::testing::Test {
protected:
    // The height encodes the point: x 4.5 and z 3.5 give 453.5, so a wrong cell shows up in y too.
    void SetUp() override {
        // A floor that tells where it was asked.
        services.floorY = [](float x, float z) { return x * 100 + z; };
    }
    support::CoreTestServices services;
};

}  // namespace

TEST_F(CMathXTest, DirectionGridSteps) {
    struct Case {
        Vector3 from, to, step;
    };
    const float inf = INFINITY;
    // Angles are measured from +z. Here 21.8 degrees still counts as forward and 22.3 is already
    // diagonal, while 67.7 is still diagonal, so the diagonal sector is slightly wider than 45
    // degrees. Equal points step forward, but an infinite distance gives no step at all.
    const Case cases[] = {
        {{0.5f, 0, 0.5f}, {3.5f, 0, 3.5f}, {1, 0, 1}},  // 45 degrees, right
        {{0.5f, 0, 0.5f}, {0.5f, 0, 3.5f}, {0, 0, 1}},  // straight ahead
        {{0.5f, 0, 0.5f}, {-2, 0, 0.5f}, {-1, 0, 0}},   // 90 degrees, left
        {{0.5f, 0, 0.5f}, {0.5f, 0, -2}, {0, 0, -1}},   // behind
        {{0, 0, 0}, {0, 5, 5}, {-1, 0, 1}},             // 45 degrees with no side: the left variant
        {{0, 0, 0}, {-3, 0, -3}, {-1, 0, -1}},          // 135 degrees, left
        {{0, 0, 0}, {3, 0, -3}, {1, 0, -1}},            // 135 degrees, right
        {{0, 0, 0}, {0.4f, 0, 1}, {0, 0, 1}},           // 21.8 degrees: forward
        {{0, 0, 0}, {0.41f, 0, 1}, {1, 0, 1}},          // 22.3 degrees: the diagonal
        {{0, 0, 0}, {1, 0, 0.41f}, {1, 0, 1}},          // 67.7 degrees: the diagonal
        {{0, 0, 0}, {1, 0, 0.4f}, {1, 0, 0}},           // 68.2 degrees: sideways
        {{0, 0, 0}, {-1, 0, -0.4f}, {-1, 0, 0}},        // 111.8 degrees: sideways
        {{0, 0, 0}, {-1, 0, -0.41f}, {-1, 0, -1}},      // 112.3 degrees: the diagonal
        {{0, 0, 0}, {0.41f, 0, -1}, {1, 0, -1}},        // 157.7 degrees: the diagonal
        {{0, 0, 0}, {0.4f, 0, -1}, {0, 0, -1}},         // 158.2 degrees: behind
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 1}},              // equal points
        {{1, 2, 3}, {1.000001f, 2, 3}, {0, 0, 1}},      // closer than 1e-5
        {{0, 0, 0}, {inf, 0, 1}, {0, 0, 0}},            // undefined angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.from) + " -> " + Show(c.to));
        EXPECT_EQ(Show(CMathX::DirectionGrid(c.from, c.to)), Show(c.step));
    }
}

TEST_F(CMathXTest, PositionNextGridStepsFromTheCellCentreOnTheFloor) {
    struct Case {
        Vector3 from, to;
        int n;
        Vector3 want;
    };
    // The first row cuts 2.7 to 2, takes the centre 2.5 and moves two cells along +x to 4.5; z 3.2
    // becomes 3.5, and the floor there is 450 + 3.5.
    const Case cases[] = {
        {{2.7f, 0, 3.2f}, {9, 0, 3.2f}, 2, {4.5f, 450 + 3.5f, 3.5f}},
        {{2.7f, 0, 3.2f}, {9, 0, 9.2f}, 1, {3.5f, 350 + 4.5f, 4.5f}},
        {{2.7f, 0, 3.2f}, {2.7f, 0, 0}, 3, {2.5f, 250 + 0.5f, 0.5f}},
        // Truncation toward zero: -0.5 sits in the cell whose centre is 0.5 here.
        {{-0.5f, 0, 0.2f}, {5, 0, 5}, 0, {0.5f, 50 + 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.from) + " n=" + std::to_string(c.n));
        ExpectNear(CMathX::PositionNextGrid(c.from, c.to, c.n), c.want);
    }
    // The direction's length plays no part: (10, 0, 0) with n = 2 moves two cells, not twenty.
    ExpectNear(CMathX::PositionNextGridByDir({2.7f, 0, 3.2f}, {10, 0, 0}, 2), {4.5f, 453.5f, 3.5f});
    // ... while the same-cell test floors, so the two differ below zero.
    EXPECT_FALSE(CMathX::CompareGrid({-0.5f, 0, 0.2f}, {0.5f, 0, 0.2f}));
    EXPECT_TRUE(CMathX::CompareGrid({2.1f, 7, 3.9f}, {2.9f, -7, 3.0f}));
}

TEST_F(CMathXTest, AnglesAndEulerAngles) {
    // Yaw comes back between 0 and 360, so -x is 270 rather than -90. Looking down is a positive
    // pitch, and a zero direction gives zero angles.
    ExpectNear(CMathX::EularAngle(Vector3(1, 0, 0)), {0, 90, 0});
    ExpectNear(CMathX::EularAngle(Vector3(-1, 0, 0)), {0, 270, 0});
    ExpectNear(CMathX::EularAngle(Vector3(0, 0, -2)), {0, 180, 0});
    ExpectNear(CMathX::EularAngle(Vector3(0, -1, 1)), {45, 0, 0});
    ExpectNear(CMathX::EularAngle(Vector3(0, 0, 0)), {0, 0, 0});
    ExpectNear(CMathX::EularAngle({1, 0, 1}, {1, 0, 5}), {0, 0, 0});
    ExpectNear(CMathX::GetEualrAngleFormDirection(Vector3(1, 0, 0)), {0, 90, 0});

    ExpectNear(CMathX::EularOfHorizontal({0, 0, 0}, {1, 9, 1}), {0, -45, 0});
    ExpectNear(CMathX::EularOfHorizontal({0, 0, 0}, {-1, 0, 1}), {0, -45, 0});  // the side plays no part
    ExpectNear(CMathX::tmpPos, {0, -45, 0});
    EXPECT_NEAR(CMathX::Angle({1, 0, 0}, {1, 0, 5}, {1, 0, 0}), 90, 1e-4);
    EXPECT_NEAR(CMathX::Angle({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 0, 0);

    // Angles outside one turn are shifted by a single turn before the differences are summed: 730
    // becomes 370, which leaves 360 against 10, and -20 becomes 340, so the last sum is 10 + 340 +
    // 30 = 380.
    EXPECT_FLOAT_EQ(CMathX::GapValueBetweenEuler({-10, 0, 0}, {350, 0, 0}), 0);
    EXPECT_FLOAT_EQ(CMathX::GapValueBetweenEuler({370, 0, 0}, {10, 0, 0}), 0);
    EXPECT_FLOAT_EQ(CMathX::GapValueBetweenEuler({730, 0, 0}, {10, 0, 0}), 360);   // reduced only once
    EXPECT_FLOAT_EQ(CMathX::GapValueBetweenEuler({10, 20, 30}, {30, 20, 10}), 0);  // a signed sum
    EXPECT_FLOAT_EQ(CMathX::GapValueBetweenEuler({10, -20, 30}, {0, 0, 0}), 380);
}

TEST_F(CMathXTest, DistancesAreasAndTranslation) {
    EXPECT_FLOAT_EQ(CMathX::Distance({0, 0, 0}, {1, 2, 2}), 3);
    EXPECT_FLOAT_EQ(CMathX::DistanceSquare({0, 0, 0}, {1, 2, 2}), 9);
    EXPECT_FLOAT_EQ(CMathX::DistanceOfHorizontal({0, 5, 0}, {3, -5, 4}), 5);
    EXPECT_FLOAT_EQ(CMathX::DistanceOfVertical({0, 5, 0}, {3, -5, 4}), 10);
    EXPECT_FLOAT_EQ(CMathX::GetScreemDistance(1, 1, 4, 5), 5);

    const engine::Rect r(0, 0, 10, 5);
    EXPECT_TRUE(CMathX::GetIfInRectArea({5, 2}, r));
    EXPECT_FALSE(CMathX::GetIfInRectArea({0, 2}, r));   // left edge
    EXPECT_FALSE(CMathX::GetIfInRectArea({10, 2}, r));  // right edge
    EXPECT_FALSE(CMathX::GetIfInRectArea({5, 5}, r));   // top edge

    // The offset is added before scaling: (1.5 + 0.5) * 2 = 4 and (-2.25 + 0.5) * 2 = -3.5, which
    // the flag in the next call cuts to -3.
    ExpectNear(CMathX::VectorTranslator({1.5f, -2.25f, 3}, 2, 0.5f, false), {4, -3.5f, 7});
    ExpectNear(CMathX::VectorTranslator({1.5f, -2.25f, 3}, 2, 0.5f, true), {4, -3, 7});  // cut toward zero
    ExpectNear(CMathX::tmpPos, {4, -3, 7});

    for (int i = 0; i < 200; ++i) {
        const Vector3 e = CMathX::RandomEularY();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(e[k], 0.0f);
            EXPECT_LE(e[k], 360.0f);
        }
        ExpectNear(CMathX::tmpPos, e, 0);
    }
    ExpectNear(CMathX::VectorFormTo(engine::Quaternion::Euler(0, 90, 0), {0, 0, 1}), {1, 0, 0});
}

TEST_F(CMathXTest, BitOperations) {
    // The shift count is taken modulo 32, so 33 shifts by 1 and gives 2.
    EXPECT_EQ(CMathX::bit_left(1, 33), 2);
    EXPECT_EQ(CMathX::bit_left(1, 31), INT32_MIN);
    EXPECT_EQ(CMathX::bit_left(3, -1), INT32_MIN);  // -1 mod 32 is 31
    // The right shift keeps the sign, so INT32_MIN shifted by 31 is -1, not 1.
    EXPECT_EQ(CMathX::bit_right(-8, 1), -4);
    EXPECT_EQ(CMathX::bit_right(INT32_MIN, 31), -1);
    EXPECT_EQ(CMathX::bit_and(12, 10), 8);
    EXPECT_EQ(CMathX::bit_or(12, 10), 14);
    EXPECT_EQ(CMathX::bit_not(0), -1);
}

TEST(Bezier, EvaluatesTheCubicAndFollowsChangedPoints) {
    // The two middle arguments are offsets from the ends, so the control points are 0, 0 + 1, 3 -
    // 1 and 3. Being evenly spaced, they make x equal to 3t.
    Bezier curve({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {3, 0, 0});
    ExpectNear(curve.GetPointAtTime(0.5f), {1.5f, 0, 0});
    ExpectNear(curve.GetPointAtTime(0.25f), {0.75f, 0, 0});  // even speed
    ExpectNear(curve.tmpPos, {0.75f, 0, 0});
    // Moving the end point also moves its handle, to 4 - 1 = 3, and the next evaluation must
    // notice the change by itself.
    curve.p3 = {4, 0, 0};
    // Control points 0, 1, 3, 4: (0 + 3*1 + 3*3 + 4) / 8 = 2 at the middle.
    ExpectNear(curve.GetPointAtTime(0.5f), {2, 0, 0});
    ExpectNear(curve.b3, {4, 0, 0});
    // With points 0, 1, 3, 4 the curve is -2t^3 + 3t^2 + 3t, which is 2 at t = 2.
    ExpectNear(curve.GetPointAtTime(2), {-2 * 8 + 3 * 4 + 3 * 2, 0, 0});  // not clamped

    // A 3D curve against the Bernstein form.
    const Vector3 P0{1, 2, 3}, H1{0, 4, -1}, H2{2, -2, 0}, P3{5, 0, 1};
    Bezier c3(P0, H1, H2, P3);
    const Vector3 P1 = P0 + H1, P2 = P3 + H2;
    for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        const float u = 1 - t;
        const Vector3 want = u * u * u * P0 + 3 * u * u * t * P1 + 3 * u * t * t * P2 + t * t * t * P3;
        ExpectNear(c3.GetPointAtTime(t), want);
    }
}

TEST(UtilVector, NormalizeGridCutsTowardZero) {
    // -0.3 is cut to 0, so its centre is 0.5, and y is left alone. In the 2D form both components
    // are centred: -1.7 is cut to -1 and becomes -0.5.
    const Vector3 v = UtilVector::NormalizeGrid(Vector3(-0.3f, 2, 3.9f));
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 3.5f);
    const Vector2 w = UtilVector::NormalizeGrid(Vector2(1.7f, -1.7f));
    EXPECT_FLOAT_EQ(w.x, 1.5f);
    EXPECT_FLOAT_EQ(w.y, -0.5f);
}
