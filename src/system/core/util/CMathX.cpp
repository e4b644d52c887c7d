/*
 * Computes directions, grid steps, distances, angles and bit operations from the arguments alone,
 * apart from the shared tmpPos, one random generator and the floor lookup in UtilServices. Grid
 * movement is a chain: PositionNextGridByDir makes a target point from a direction,
 * PositionNextGrid has DirectionGrid pick the step, and UtilServices gives the height at the
 * destination. The two-point EularAngle and GetEualrAngleFormDirection both end in the one-vector
 * EularAngle.
 */
#include "system/core/util/CMathX.h"

#include <cmath>
#include <random>

#include "system/core/util/UtilServices.h"

using engine::Vector3;

Vector3 CMathX::tmpPos;

namespace {

constexpr float kFullTurn = 360.0f;

// One step toward a full turn each way: add a turn when negative, then take
// one away when a turn or more. Values beyond two turns stay beyond one.
float TowardOneTurn(float c) {
    if (c < 0) c += kFullTurn;
    // Must come second: -0.000001 plus a turn rounds to 360 as a float, and this step brings it to
    // 0. Elsewhere -90 gives 270 and 800 gives 440.
    if (c >= kFullTurn) c -= kFullTurn;
    return c;
}

}  // namespace

Vector3 CMathX::Direction(Vector3 from, Vector3 to) { return (to - from).normalized(); }

Vector3 CMathX::DirectionGrid(Vector3 from, Vector3 to) {
    enum class Side { None, Right, Left };
    const Side side = from.x == to.x ? Side::None : (to.x > from.x ? Side::Right : Side::Left);
    // The angle from +Z does not tell left from right, so the sign of the X difference does. From
    // the origin to (3, 0, 3) the angle is 45 and the step {1, 0, 1}; to (-3, 0, 3) it is {-1, 0,
    // 1}.
    const float a = Vector3::Angle(Vector3::forward(), (to - from).normalized());
    const float sx = side == Side::Right ? 1.0f : -1.0f;
    if (a <= 22) return Vector3::forward();
    if (a > 22 && a < 68) return {sx, 0, 1};
    if (a >= 68 && a <= 112) return {sx, 0, 0};
    if (a > 112 && a < 158) return {sx, 0, -1};
    if (a >= 158) return Vector3::back();
    return Vector3::zero();  // not a number: invalid input
}

Vector3 CMathX::PositionNextGrid(Vector3 from, Vector3 to, int32_t n) {
    const Vector3 d = DirectionGrid(from, to);
    const float steps = static_cast<float>(n);
    // From x = 2.7 with d.x = 1 and n = 2: 2 + 0.5 is the cell centre, and two steps on is 4.5. A
    // diagonal moves n cells on both axes.
    const float x = std::trunc(from.x) + 0.5f + d.x * steps;
    const float z = std::trunc(from.z) + 0.5f + d.z * steps;
    return {x, UtilServices::Get().GetFloorY(x, z), z};
}

Vector3 CMathX::PositionNextGridByDir(Vector3 from, Vector3 dir, int32_t n) {
    // Only the heading of dir counts: it is normalized here and then snapped to a grid step, so
    // its length never changes how far n steps go.
    return PositionNextGrid(from, from + dir.normalized(), n);
}

bool CMathX::CompareGrid(Vector3 from, Vector3 to) {
    return std::floor(from.x) == std::floor(to.x) && std::floor(from.z) == std::floor(to.z);
}

float CMathX::Distance(Vector3 from, Vector3 to) { return Vector3::Distance(from, to); }
float CMathX::DistanceSquare(Vector3 from, Vector3 to) { return (to - from).sqrMagnitude(); }

float CMathX::DistanceOfHorizontal(Vector3 from, Vector3 to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return std::sqrt(dx * dx + dz * dz);
}

float CMathX::DistanceOfVertical(Vector3 from, Vector3 to) { return std::fabs(to.y - from.y); }

float CMathX::GetScreemDistance(float fromX, float fromY, float toX, float toY) {
    const float dx = toX - fromX;
    const float dy = toY - fromY;
    return std::sqrt(dx * dx + dy * dy);
}

bool CMathX::GetIfInRectArea(engine::Vector2 pos, engine::Rect rect) {
    return rect.x < pos.x && pos.x < rect.x + rect.width && rect.y < pos.y && pos.y < rect.y + rect.height;
}

float CMathX::Angle(Vector3 from, Vector3 to, Vector3 direction) { return Vector3::Angle(to - from, direction); }

Vector3 CMathX::EularAngle(Vector3 direction) {
    if (direction == Vector3::zero()) return Vector3::zero();
    return engine::Quaternion::LookRotation(direction).eulerAngles();
}

Vector3 CMathX::EularAngle(Vector3 from, Vector3 to) { return EularAngle(Direction(from, to)); }
Vector3 CMathX::GetEualrAngleFormDirection(Vector3 direction) { return EularAngle(direction); }

Vector3 CMathX::EularOfHorizontal(Vector3 from, Vector3 to) {
    const float a = Vector3::Angle({to.x - from.x, 0, to.z - from.z}, Vector3::forward());
    tmpPos = {0, -a, 0};
    return tmpPos;
}

float CMathX::GapValueBetweenEuler(Vector3 a, Vector3 b) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) sum += TowardOneTurn(a[i]) - TowardOneTurn(b[i]);
    return sum;
}

Vector3 CMathX::VectorTranslator(Vector3 vec, float scale, float offset, bool rounding) {
    for (int i = 0; i < 3; ++i) {
        // The offset goes in before the scale, and rounding drops the fraction instead of going to
        // the nearest: 1.4 with offset 1 and scale 2 gives 4.8, then 4.
        float c = (vec[i] + offset) * scale;
        tmpPos[i] = rounding ? std::trunc(c) : c;
    }
    return tmpPos;
}

Vector3 CMathX::RandomEularY() {
    static std::mt19937 rng{std::random_device{}()};
    // An integer over its whole range reaches both ends of the turn.
    auto turn = [] { return static_cast<float>(static_cast<double>(rng()) / rng.max() * kFullTurn); };
    // Each axis gets its own draw, not Y alone.
    tmpPos = {turn(), turn(), turn()};
    return tmpPos;
}

Vector3 CMathX::VectorFormTo(engine::Quaternion q, Vector3 v) { return q * v; }

int32_t CMathX::bit_and(int32_t a, int32_t b) { return a & b; }
int32_t CMathX::bit_or(int32_t a, int32_t b) { return a | b; }
int32_t CMathX::bit_not(int32_t a) { return ~a; }

int32_t CMathX::bit_left(int32_t a, int32_t num) {
    // The mask keeps the count in 0 to 31, since C++ leaves larger or negative shifts undefined:
    // 33 shifts by 1, and 32 returns a unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (num & 31));
}

int32_t CMathX::bit_right(int32_t a, int32_t num) { return a >> (num & 31); }
