/*
 * Builds a head mesh, puts it into the object's mesh filter and derives nine anchor points from
 * its bounds. GetAnchorPoint then reads the stored points.
 */
#include "system/effects/CHeadRect.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "system/effects/GridMeshBuilder.h"

engine::Vector3 CHeadRect::GetAnchorPoint(CHeadAnchor anchor) const {
    auto it = mAnchors.find(anchor);
    return it == mAnchors.end() ? engine::Vector3() : it->second;
}

void CHeadRect::InitSelfAnchors(engine::Vector3 c, float w, float h) {
    using A = CHeadAnchor;
    // Half sizes, measured from the centre: with c at zero, w = 4 and h = 2, TopRight is (2, 1, 0)
    // and Bottom is (0, -1, 0).
    const float x = w / 2, y = h / 2;
    mAnchors[A::BottomLeft] = c + engine::Vector3(-x, -y, 0);
    mAnchors[A::Left] = c + engine::Vector3(-x, 0, 0);
    mAnchors[A::TopLeft] = c + engine::Vector3(-x, y, 0);
    mAnchors[A::Top] = c + engine::Vector3(0, y, 0);
    mAnchors[A::TopRight] = c + engine::Vector3(x, y, 0);
    mAnchors[A::Right] = c + engine::Vector3(x, 0, 0);
    mAnchors[A::BottomRight] = c + engine::Vector3(x, -y, 0);
    mAnchors[A::Bottom] = c + engine::Vector3(0, -y, 0);
    mAnchors[A::Center] = c;
    widthRect = w;
    heightRect = h;
}

engine::Ref<engine::Mesh> CHeadRect::BuildHeadMesh(engine::Ref<engine::MeshFilter>& filter, float sizeX, float sizeZ,
                                                   int segments, engine::Vector3 euler, const char* owner) {
    engine::Ref<engine::Mesh> mesh = engine::MakeRef<engine::Mesh>(owner);
    // Returning before the filter is touched leaves the previous mesh and anchors in place.
    if (!GridMeshBuilder::Build(*mesh, sizeX, sizeZ, segments, owner)) return nullptr;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    if (!filter) filter = GetComponent<engine::MeshFilter>();
    if (!filter && GetGameObject()) filter = GetGameObject()->AddComponent<engine::MeshFilter>();
    if (!filter) return nullptr;
    filter->SetMesh(mesh);
    engine::Transform* t = filter->GetTransform();
    t->SetLocalEulerAngles(euler);
    const engine::Bounds& b = mesh->bounds;
    // The depth of the mesh along z serves as the height. The anchors use the world position at
    // this moment and do not follow later movement.
    InitSelfAnchors(t->GetPosition() + b.center, b.size().x, b.size().z);
    return mesh;
}
