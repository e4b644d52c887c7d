/*
 * Answers height, ray and capsule queries against a grid of samples. Each query first asks
 * GetSpan, which caches whether the field is usable and its lowest and highest scaled sample, and
 * gives up on an unusable field. Work is done relative to Origin, so moving the object needs no
 * change to the samples. Rays and height lookups split each cell along the same diagonal, so both
 * see one surface.
 */
#include "engine/HeightFieldCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// Larger fields are refused: a downloaded scene must not make one ray walk
// or one box span without bound.
constexpr int kMaxResolution = 8193;
}  // namespace

void HeightFieldCollider::DeclareFields(Fields<HeightFieldCollider>& f) {
    // The setters store values unchecked; validity is judged at the next query, so a resolution of
    // 3 by 3 may be set before its nine heights arrive.
    f.Base<Collider>()
        .Field("resolutionX", &HeightFieldCollider::m_resolutionX, &HeightFieldCollider::SetResolutionX)
        .Field("resolutionZ", &HeightFieldCollider::m_resolutionZ, &HeightFieldCollider::SetResolutionZ)
        .Field("size", &HeightFieldCollider::m_size, &HeightFieldCollider::SetSize)
        .Field("heights", &HeightFieldCollider::m_heights, &HeightFieldCollider::SetHeights);
}

const HeightFieldCollider::Span& HeightFieldCollider::GetSpan() const {
    Span& s = m_span;
    // The data pointer is only compared here, never read through. An unusable result is cached
    // too.
    if (s.data == m_heights.data() && s.count == m_heights.size() && s.rx == m_resolutionX && s.rz == m_resolutionZ &&
        s.scale == m_size.y)
        return s;
    s = Span{m_heights.data(), m_heights.size(), m_resolutionX, m_resolutionZ, m_size.y};
    // At least two samples per axis are needed for one cell, and later divisions by resolution - 1
    // rely on it. The heights must fill the grid exactly, because Sample does no bounds check.
    s.valid = m_resolutionX >= 2 && m_resolutionZ >= 2 && m_resolutionX <= kMaxResolution &&
              m_resolutionZ <= kMaxResolution &&
              m_heights.size() == static_cast<size_t>(m_resolutionX) * static_cast<size_t>(m_resolutionZ) &&
              m_size.x > 0 && m_size.z > 0 && std::isfinite(m_size.x) && std::isfinite(m_size.y) &&
              std::isfinite(m_size.z);
    if (!s.valid) return s;
    s.minY = shape_math::kInf;
    s.maxY = -shape_math::kInf;
    for (float h : m_heights) {
        if (!std::isfinite(h)) {
            s.valid = false;
            return s;
        }
        // Scaling comes before the comparison so a negative size.y still gives ordered limits:
        // samples 0 and 1 with size.y -10 give minY -10 and maxY 0.
        s.minY = std::min(s.minY, h * m_size.y);
        s.maxY = std::max(s.maxY, h * m_size.y);
    }
    return s;
}

bool HeightFieldCollider::IsValid() const { return GetSpan().valid; }

float HeightFieldCollider::Sample(int x, int z) const {
    return m_heights[static_cast<size_t>(z) * static_cast<size_t>(m_resolutionX) + static_cast<size_t>(x)] * m_size.y;
}

Vector3 HeightFieldCollider::Origin() const {
    const Transform* t = GetTransform();
    return t ? t->GetPosition() : Vector3::zero();
}

Bounds HeightFieldCollider::ComputeWorldBounds() const {
    const Span& s = GetSpan();
    const Vector3 o = Origin();
    // An unusable field, or one at a non-finite position, shrinks to a zero-size box.
    if (!s.valid || !shape_math::Finite(o)) return Bounds(o, Vector3::zero());
    Bounds b;
    b.SetMinMax(o + Vector3(0, s.minY, 0), o + Vector3(m_size.x, s.maxY, m_size.z));
    return b;
}

bool HeightFieldCollider::SampleHeight(float x, float z, float& y) const {
    if (!GetSpan().valid) return false;
    const Vector3 o = Origin();
    const float lx = x - o.x, lz = z - o.z;
    // Written as a negated test so that NaN coordinates are refused as well.
    if (!(lx >= 0 && lz >= 0 && lx <= m_size.x && lz <= m_size.z)) return false;
    const float dx = m_size.x / static_cast<float>(m_resolutionX - 1);
    const float dz = m_size.z / static_cast<float>(m_resolutionZ - 1);
    // The far edge belongs to the last cell. With 3 samples over 10 units dx is 5, so lx = 10
    // gives index 2, lowered to 1, and u becomes 1.
    const int i = std::min(static_cast<int>(lx / dx), m_resolutionX - 2);
    const int j = std::min(static_cast<int>(lz / dz), m_resolutionZ - 2);
    const float u = lx / dx - static_cast<float>(i), v = lz / dz - static_cast<float>(j);
    const float h00 = Sample(i, j), h10 = Sample(i + 1, j), h01 = Sample(i, j + 1), h11 = Sample(i + 1, j + 1);
    // The same two triangles a ray meets: split along the (0,0)-(1,1) diagonal.
    y = o.y + (u >= v ? h00 + (h10 - h00) * u + (h11 - h10) * v : h00 + (h11 - h01) * u + (h01 - h00) * v);
    return true;
}

// Tests the cell's two triangles and keeps the nearer hit. The ray must already be relative to
// Origin; i and j must be at most resolution - 2, since the next sample along each axis is read.
bool HeightFieldCollider::HitCell(int i, int j, Vector3 o, Vector3 d, float& t, Vector3& n) const {
    const float dx = m_size.x / static_cast<float>(m_resolutionX - 1);
    const float dz = m_size.z / static_cast<float>(m_resolutionZ - 1);
    const float x0 = static_cast<float>(i) * dx, z0 = static_cast<float>(j) * dz;
    const Vector3 v00(x0, Sample(i, j), z0), v10(x0 + dx, Sample(i + 1, j), z0);
    const Vector3 v01(x0, Sample(i, j + 1), z0 + dz), v11(x0 + dx, Sample(i + 1, j + 1), z0 + dz);
    bool found = false;
    float ta = 0;
    if (shape_math::RayTriangle(o, d, v00, v10, v11, ta)) {
        t = ta;
        n = Vector3::Cross(v11 - v00, v10 - v00);
        found = true;
    }
    if (shape_math::RayTriangle(o, d, v00, v11, v01, ta) && (!found || ta < t)) {
        t = ta;
        n = Vector3::Cross(v01 - v00, v11 - v00);
        found = true;
    }
    if (!found) return false;
    n = n.normalized();
    // The normal points up even when the ray comes from below.
    if (n.y < 0) n = -n;
    return true;
}

// Clips the ray to the field's box, then walks the grid cell by cell in the order the ray crosses
// them, so the first hit found is the nearest.
bool HeightFieldCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    const Span& s = GetSpan();
    if (!s.valid) return false;
    const Vector3 o = ray.origin - Origin(), d = ray.direction;
    float t0, t1;
    if (!shape_math::RayBox(o, d, Vector3(0, s.minY, 0), Vector3(m_size.x, s.maxY, m_size.z), t0, t1)) return false;
    // A ray starting inside the box begins its walk at its own origin.
    t0 = std::max(t0, 0.0f);
    t1 = std::min(t1, maxDistance);
    if (t0 > t1) return false;
    const float dx = m_size.x / static_cast<float>(m_resolutionX - 1);
    const float dz = m_size.z / static_cast<float>(m_resolutionZ - 1);
    const Vector3 p = o + d * t0;
    // Entry on the far edge, or rounding, can land just outside the grid, hence the clamp.
    int i = std::clamp(static_cast<int>(std::floor(p.x / dx)), 0, m_resolutionX - 2);
    int j = std::clamp(static_cast<int>(std::floor(p.z / dz)), 0, m_resolutionZ - 2);
    const int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0);
    const int stepZ = d.z > 0 ? 1 : (d.z < 0 ? -1 : 0);
    // Ray parameter at which the next x grid line is crossed. With dx 5, p.x 2, d.x 0.5 and t0 0
    // it is (5 - 2) / 0.5 = 6, then grows by 10 per cell. An axis the ray does not move along gets
    // infinity.
    float tMaxX = stepX != 0 ? t0 + (static_cast<float>(i + (stepX > 0 ? 1 : 0)) * dx - p.x) / d.x : shape_math::kInf;
    float tMaxZ = stepZ != 0 ? t0 + (static_cast<float>(j + (stepZ > 0 ? 1 : 0)) * dz - p.z) / d.z : shape_math::kInf;
    const float tDeltaX = stepX != 0 ? dx / std::fabs(d.x) : shape_math::kInf;
    const float tDeltaZ = stepZ != 0 ? dz / std::fabs(d.z) : shape_math::kInf;
    // A straight ray crosses fewer cells than this, so the cap only bounds the loop.
    for (int steps = m_resolutionX + m_resolutionZ + 2; steps > 0; --steps) {
        float t = 0;
        Vector3 n;
        if (HitCell(i, j, o, d, t, n) && t <= t1) {
            distance = t;
            normal = n;
            return true;
        }
        // The next cell would begin beyond the clipped range.
        if (std::min(tMaxX, tMaxZ) > t1) break;
        if (tMaxX < tMaxZ) {
            i += stepX;
            tMaxX += tDeltaX;
        } else {
            j += stepZ;
            tMaxZ += tDeltaZ;
        }
        if (i < 0 || j < 0 || i > m_resolutionX - 2 || j > m_resolutionZ - 2) break;
    }
    return false;
}

bool HeightFieldCollider::ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const {
    const Vector3 low = a.y <= b.y ? a : b;
    float y = 0;
    if (!SampleHeight(low.x, low.z, y)) return false;
    const float bottom = low.y - r;
    if (bottom >= y) return false;
    push = Vector3(0, y - bottom, 0);
    return true;
}

}  // namespace engine
