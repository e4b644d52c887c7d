#pragma once
// A head-top bar on a quad mesh that shrinks from its left edge: each
// change of `value` (0..1) scales the object on x and shifts it left by
// half the width lost. Work happens only when the value changes.

#include <array>

#include "engine/ComponentRegistry.h"
#include "engine/MeshRenderer.h"
#include "engine/Vector2.h"
#include "system/effects/CHeadRect.h"

class CMeshRenderSlider : public CHeadRect {
public:
    static constexpr int PIXELS_RATE_TO_MORVEK = 100;

    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshFilter> meshFilter;
    float meshSizeX = 1;
    float meshSizeZ = 1;
    int meshSegment = 1;
    engine::Vector3 meshEulerAngles{-90, 0, 0};
    int width = 0;
    int height = 0;
    float value = 0;
    int renderQueue = 0;
    engine::Ref<engine::Mesh> m_mesh;
    int m_meshVertCount = 0;
    float m_lastValue = 0;

    void Awake() override;
    void Update() override;

    static void DeclareFields(engine::Fields<CMeshRenderSlider>& f);
};
