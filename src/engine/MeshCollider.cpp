/*
 * Answers ray and capsule queries against a triangle mesh by walking a tree of boxes in the mesh's
 * own space. The queries first call GetTree, which returns the tree cached in m_tree or rebuilds
 * it through Build. A mesh that fails the checks leaves valid false, and the queries then report
 * no hit or a point-sized box. The boxes do not depend on the transform, so moving or scaling the
 * object needs no rebuild.
 */
#include "engine/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"

namespace engine {

namespace {
constexpr int32_t kLeafTriangles = 4;
}  // namespace

void MeshCollider::DeclareFields(Fields<MeshCollider>& f) {
    f.Base<Collider>().Field("sharedMesh", &MeshCollider::m_sharedMesh, &MeshCollider::SetSharedMesh);
}

// Triangle 2 reads indices 6, 7 and 8. Nothing is checked here, so call it only once the mesh has
// passed GetTree's tests.
void MeshCollider::Triangle(int32_t tri, Vector3& a, Vector3& b, Vector3& c) const {
    const Mesh& m = *m_sharedMesh;
    const auto i = static_cast<size_t>(tri) * 3;
    a = m.vertices[static_cast<size_t>(m.triangles[i])];
    b = m.vertices[static_cast<size_t>(m.triangles[i + 1])];
    c = m.vertices[static_cast<size_t>(m.triangles[i + 2])];
}

const MeshCollider::Tree& MeshCollider::GetTree() const {
    Tree& t = m_tree;
    const Mesh* mesh = m_sharedMesh.get();
    // The cache key is the mesh pointer and both array sizes. Moving vertices without changing
    // their number goes unnoticed until SetSharedMesh clears the pointer. A rejected mesh is
    // cached too, so its checks are not repeated per query.
    if (t.mesh == mesh && mesh && t.vertexCount == mesh->vertices.size() && t.indexCount == mesh->triangles.size())
        return t;
    t = Tree{};
    t.mesh = mesh;
    if (!mesh) return t;
    t.vertexCount = mesh->vertices.size();
    t.indexCount = mesh->triangles.size();
    if (t.indexCount < 3 || t.indexCount % 3 != 0 || !mesh->IsValid()) return t;
    // One NaN or infinite vertex rejects the whole mesh, since NaN would break the ordering
    // nth_element relies on.
    for (const Vector3& v : mesh->vertices)
        if (!shape_math::Finite(v)) return t;
    const auto triangles = static_cast<int32_t>(t.indexCount / 3);
    std::vector<Vector3> centroids(static_cast<size_t>(triangles));
    t.order.resize(static_cast<size_t>(triangles));
    for (int32_t i = 0; i < triangles; ++i) {
        Vector3 a, b, c;
        Triangle(i, a, b, c);
        centroids[static_cast<size_t>(i)] = (a + b + c) / 3.0f;
        t.order[static_cast<size_t>(i)] = i;
    }
    t.nodes.reserve(static_cast<size_t>(2 * triangles / kLeafTriangles + 2));
    t.nodes.emplace_back();
    Build(t, 0, 0, triangles, centroids);
    t.valid = true;
    return t;
}

// Boxes the triangles order[first] to order[first + count - 1], then stores a leaf or reorders
// that range and recurses. Ten triangles split into 5 and 5, then each into 2 and 3: four leaves,
// seven nodes. Nodes are indexed afresh because emplace_back may move the vector and leave a held
// reference dangling.
void MeshCollider::Build(Tree& t, int32_t node, int32_t first, int32_t count,
                         const std::vector<Vector3>& centroids) const {
    Vector3 mn(shape_math::kInf, shape_math::kInf, shape_math::kInf), mx = -mn;
    Vector3 cmn = mn, cmx = mx;
    for (int32_t k = first; k < first + count; ++k) {
        const int32_t tri = t.order[static_cast<size_t>(k)];
        Vector3 a, b, c;
        Triangle(tri, a, b, c);
        mn = Vector3::Min(mn, Vector3::Min(a, Vector3::Min(b, c)));
        mx = Vector3::Max(mx, Vector3::Max(a, Vector3::Max(b, c)));
        cmn = Vector3::Min(cmn, centroids[static_cast<size_t>(tri)]);
        cmx = Vector3::Max(cmx, centroids[static_cast<size_t>(tri)]);
    }
    t.nodes[static_cast<size_t>(node)].min = mn;
    t.nodes[static_cast<size_t>(node)].max = mx;
    if (count <= kLeafTriangles) {
        t.nodes[static_cast<size_t>(node)].first = first;
        t.nodes[static_cast<size_t>(node)].count = count;
        return;
    }
    // Split at the median centroid along the widest axis of the centroids.
    const Vector3 ext = cmx - cmn;
    const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    const int32_t half = count / 2;
    auto begin = t.order.begin() + first;
    // Puts the smaller centroids in front without a full sort. The cut is by position, so both
    // halves stay non-empty and the recursion ends even when all centroids coincide.
    std::nth_element(begin, begin + half, begin + count, [&](int32_t l, int32_t r) {
        return centroids[static_cast<size_t>(l)][axis] < centroids[static_cast<size_t>(r)][axis];
    });
    // Both children are added before recursing, which keeps the right one at left + 1 as the walks
    // expect.
    const auto left = static_cast<int32_t>(t.nodes.size());
    t.nodes.emplace_back();
    t.nodes.emplace_back();
    t.nodes[static_cast<size_t>(node)].first = left;
    t.nodes[static_cast<size_t>(node)].count = 0;
    Build(t, left, first, half, centroids);
    Build(t, left + 1, first + half, count - half, centroids);
}

Bounds MeshCollider::ComputeWorldBounds() const {
    const Transform* tr = GetTransform();
    const Tree& t = GetTree();
    if (!tr) return Bounds();
    if (!t.valid) return Bounds(tr->GetPosition(), Vector3::zero());
    const Node& root = t.nodes.front();
    Bounds b;
    bool first = true;
    // Each bit of k picks the low or high side of one axis: k = 5 takes max x, min y, max z. Under
    // rotation any corner can become the extreme one.
    for (int k = 0; k < 8; ++k) {
        const Vector3 corner((k & 1) ? root.max.x : root.min.x, (k & 2) ? root.max.y : root.min.y,
                             (k & 4) ? root.max.z : root.min.z);
        const Vector3 w = tr->TransformPoint(corner);
        if (first) {
            b = Bounds(w, Vector3::zero());
            first = false;
        } else {
            b.Encapsulate(w);
        }
    }
    return b;
}

bool MeshCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    const Transform* tr = GetTransform();
    const Tree& t = GetTree();
    if (!tr || !t.valid) return false;
    const Vector3 s = tr->GetLossyScale();
    // A flattened axis would mean dividing by zero for the normal below.
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f || std::fabs(s.z) < 1e-12f) return false;
    // Distances along the ray stay the same in the mesh's own space when the
    // direction is carried over unnormalised.
    const Vector3 o = tr->InverseTransformPoint(ray.origin);
    const Vector3 d = tr->InverseTransformVector(ray.direction);
    float best = maxDistance;
    int32_t bestTri = -1;
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = t.nodes[static_cast<size_t>(stack[--top])];
        float t0, t1;
        // Skips boxes the ray misses, boxes behind its origin and boxes that start beyond the
        // closest hit so far. As best shrinks, more of the tree drops out.
        if (!shape_math::RayBox(o, d, n.min, n.max, t0, t1) || t1 < 0.0f || t0 > best) continue;
        if (n.count == 0) {
            if (top + 2 > 64) continue;  // deeper than any median-split tree gets
            stack[top++] = n.first;
            stack[top++] = n.first + 1;
            continue;
        }
        for (int32_t k = n.first; k < n.first + n.count; ++k) {
            const int32_t tri = t.order[static_cast<size_t>(k)];
            Vector3 a, b, c;
            Triangle(tri, a, b, c);
            float th = 0;
            if (shape_math::RayTriangle(o, d, a, b, c, th) && th <= best) {
                best = th;
                bestTri = tri;
            }
        }
    }
    if (bestTri < 0) return false;
    Vector3 a, b, c;
    Triangle(bestTri, a, b, c);
    // With scale (2, 1, 1), a local normal (1, 1, 0) becomes (0.5, 1, 0) before it is turned,
    // which stays perpendicular to the stretched face.
    const Vector3 ln = Vector3::Cross(b - a, c - a);
    // Normals carry over with the inverse scale.
    Vector3 n = tr->TransformDirection(Vector3(ln.x / s.x, ln.y / s.y, ln.z / s.z)).normalized();
    if (Vector3::Dot(n, ray.direction) > 0) n = -n;
    distance = best;
    normal = n;
    return true;
}

bool MeshCollider::ResolveCapsule(Vector3 a, Vector3 b, float r, Vector3& push) const {
    const Transform* tr = GetTransform();
    const Tree& t = GetTree();
    if (!tr || !t.valid) return false;
    // The capsule's box in the mesh's own space.
    const Bounds world = shape_math::CapsuleBounds(a, b, r);
    Vector3 mn(shape_math::kInf, shape_math::kInf, shape_math::kInf), mx = -mn;
    // The local box must hold all eight moved corners, because rotation can tilt the world box. It
    // may be larger than the capsule needs, which only lets extra triangles through to the exact
    // test.
    for (int k = 0; k < 8; ++k) {
        const Vector3 wmin = world.min(), wmax = world.max();
        const Vector3 corner((k & 1) ? wmax.x : wmin.x, (k & 2) ? wmax.y : wmin.y, (k & 4) ? wmax.z : wmin.z);
        const Vector3 l = tr->InverseTransformPoint(corner);
        mn = Vector3::Min(mn, l);
        mx = Vector3::Max(mx, l);
    }
    bool found = false;
    // Starting at zero with a strict comparison means a zero-length push is not a contact. The
    // caller's push is written only when true is returned.
    float deepest = 0;
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = t.nodes[static_cast<size_t>(stack[--top])];
        if (n.max.x < mn.x || n.min.x > mx.x || n.max.y < mn.y || n.min.y > mx.y || n.max.z < mn.z || n.min.z > mx.z)
            continue;
        if (n.count == 0) {
            if (top + 2 > 64) continue;
            stack[top++] = n.first;
            stack[top++] = n.first + 1;
            continue;
        }
        for (int32_t k = n.first; k < n.first + n.count; ++k) {
            Vector3 va, vb, vc, p;
            Triangle(t.order[static_cast<size_t>(k)], va, vb, vc);
            // The exact test runs in world space, where r is a true radius; uneven scale would
            // distort the capsule in mesh space.
            if (!shape_math::CapsuleTrianglePush(a, b, r, tr->TransformPoint(va), tr->TransformPoint(vb),
                                                 tr->TransformPoint(vc), p))
                continue;
            // The deepest contact first; the controller comes back for the rest.
            if (p.sqrMagnitude() > deepest) {
                deepest = p.sqrMagnitude();
                push = p;
                found = true;
            }
        }
    }
    return found;
}

}  // namespace engine
