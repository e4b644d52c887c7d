#pragma once
// A flat grid mesh built on request (CreateMeshFilter), with normals and
// tangents, for a renderer on the same object; `material` is that
// renderer's own copy of its material.

#include "engine/ComponentRegistry.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/SwitchableComponent.h"

class CMeshFilter : public engine::SwitchableComponent {
public:
    engine::Ref<engine::MeshFilter> mf;
    engine::Ref<engine::Material> material;
    float meshSizeX = 5;
    float meshSizeZ = 5;
    int meshSegment = 5;

    void Awake() override;
    void Start() override {}
    void CreateMeshFilter();

    static void DeclareFields(engine::Fields<CMeshFilter>& f);
};
