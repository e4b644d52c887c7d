#pragma once
// A head-top flipbook: the sprites of an atlas whose names start with a
// prefix, played in name order on a quad sized from the frame's pixels
// (100 pixels a unit), on unscaled time gathered at most 1 s a frame.

#include <array>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/MeshRenderer.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "system/effects/CHeadRect.h"
#include "toolkit/render/UIAtlas.h"

class CMeshRenderAnimation : public CHeadRect {
public:
    static constexpr int PIXELS_RATE_TO_MORVEK = 100;
    // Frames between checks that the renderer still draws with the atlas's material.
    static constexpr int kMaterialCheckFrames = 80;

    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshFilter> meshFilter;
    bool playing = false;
    float meshSizeX = 1;
    float meshSizeZ = 1;
    int meshSegment = 1;
    engine::Vector3 meshEulerAngles{-90, 0, 0};
    engine::Ref<toolkit::UIAtlas> atlas;
    std::string m_atlasName;
    std::string spritePrefix;
    std::vector<toolkit::UISpriteData> m_sprites;
    int renderQueue = 0;
    int fps = 30;
    bool loop = true;
    float m_delta = 0;
    int m_index = 0;
    bool m_active = true;
    engine::Ref<engine::Mesh> m_mesh;
    int m_meshUVCount = 0;
    toolkit::UISpriteData m_uvSpriteData;
    engine::Rect m_uvRect;
    engine::Vector2 m_uvBegin;
    engine::Vector2 m_uvEnd;
    std::array<engine::Vector2, 4> m_uvList{};
    int pixelSizeX = 0;
    int pixelSizeZ = 0;

    void Awake() override;
    void Update() override;

    void SetAtlasName(const std::string& name);
    toolkit::UIAtlas* GetAtlas();
    void SetSpritePrefix(const std::string& prefix);
    void StartPlay();
    void StopPlay() { playing = false; }
    void RebuildSpriteList();
    void SetUV(engine::Vector2 b, engine::Vector2 e);
    void SaveAtlasName();
    void ClearReference();
    void ClearMesh();
    void SetPixelSize(int x, int z) {
        pixelSizeX = x;
        pixelSizeZ = z;
    }

    static void DeclareFields(engine::Fields<CMeshRenderAnimation>& f);

private:
    void UseAtlas(toolkit::UIAtlas* a);
    void ApplyAtlasMaterial();
    void CalculateUV();
};
