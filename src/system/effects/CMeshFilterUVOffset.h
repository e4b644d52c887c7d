#pragma once
// A quad whose texture rectangle the scripts set (SetUV). Built when it
// wakes; it has no per-frame work.

#include <array>

#include "engine/ComponentRegistry.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"

class CMeshFilterUVOffset : public engine::SwitchableComponent {
public:
    int arg = 0;  // kept for the scripts; not read here
    engine::Vector2 begin;
    engine::Vector2 end;
    engine::Ref<engine::Mesh> m_mesh;
    int m_meshUVCount = 0;
    std::array<engine::Vector2, 4> m_uvList{};
    float meshSizeX = 0.7f;
    float meshSizeZ = 0.7f;
    int meshSegment = 1;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshFilter> meshFilter;

    void Awake() override;
    void SetUV(engine::Vector2 b, engine::Vector2 e);

    static void DeclareFields(engine::Fields<CMeshFilterUVOffset>& f);

private:
    void BuildMesh();
};
