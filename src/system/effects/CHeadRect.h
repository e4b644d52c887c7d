#pragma once
// The base of the head-top mesh widgets: nine anchor points around the
// mesh, set when the mesh is built, so scripts can hang things on its edges.

#include <map>

#include "engine/MeshFilter.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/effects/CHeadAnchor.h"

class CHeadRect : public engine::SwitchableComponent {
public:
    std::map<CHeadAnchor, engine::Vector3> mAnchors;
    float widthRect = 0;
    float heightRect = 0;

    // The zero point for an anchor not set yet.
    engine::Vector3 GetAnchorPoint(CHeadAnchor anchor) const;
    float Width() const { return widthRect; }
    float Height() const { return heightRect; }

protected:
    CHeadRect() = default;
    void InitSelfAnchors(engine::Vector3 c, float w, float h);
    // Builds the grid mesh into the object's filter (fetched again, or
    // added, when gone), turns the plane by `euler` and sets the anchors
    // from the mesh's bounds. None when the size fields are refused.
    engine::Ref<engine::Mesh> BuildHeadMesh(engine::Ref<engine::MeshFilter>& filter, float sizeX, float sizeZ,
                                            int segments, engine::Vector3 euler, const char* owner);
};
