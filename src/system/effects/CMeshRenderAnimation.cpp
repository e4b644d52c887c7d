/*
 * Plays atlas sprites as a flipbook by rewriting the uv of one quad. GetAtlas finds or loads the
 * atlas and puts its material on the renderer. Update fills m_sprites when it is empty, advances
 * m_index by elapsed time and calls CalculateUV, which builds the mesh on first use and passes the
 * frame's rectangle to SetUV.
 */
#include "system/effects/CMeshRenderAnimation.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"

using engine::Vector2;

void CMeshRenderAnimation::DeclareFields(engine::Fields<CMeshRenderAnimation>& f) {
    f.Field("playing", &CMeshRenderAnimation::playing)
        .Field("meshSizeX", &CMeshRenderAnimation::meshSizeX)
        .Field("meshSizeZ", &CMeshRenderAnimation::meshSizeZ)
        .Field("meshSegment", &CMeshRenderAnimation::meshSegment)
        .Field("meshEulerAngles", &CMeshRenderAnimation::meshEulerAngles)
        .Field("atlas", &CMeshRenderAnimation::atlas)
        .Field("m_atlasName", &CMeshRenderAnimation::m_atlasName)
        .Field("spritePrefix", &CMeshRenderAnimation::spritePrefix)
        .Field("renderQueue", &CMeshRenderAnimation::renderQueue)
        .Field("fps", &CMeshRenderAnimation::fps)
        .Field("loop", &CMeshRenderAnimation::loop)
        .Field("pixelSizeX", &CMeshRenderAnimation::pixelSizeX)
        .Field("pixelSizeZ", &CMeshRenderAnimation::pixelSizeZ);
}

void CMeshRenderAnimation::Awake() {
    meshRenderer = GetComponent<engine::MeshRenderer>();
    meshFilter = GetComponent<engine::MeshFilter>();
    // Comes after the renderer lookup, because the atlas material can't be applied without it. An
    // atlas already set as a field is returned without applying its material; the periodic check
    // in Update does that during play.
    GetAtlas();
}

void CMeshRenderAnimation::ApplyAtlasMaterial() {
    if (!meshRenderer || !atlas) return;
    engine::Material* m = atlas->hudMaterial();
    meshRenderer->SetSharedMaterial(engine::Ref<engine::Material>(m));
    // The queue goes on this renderer's own copy: other users of the atlas keep theirs.
    if (m && renderQueue > 0) meshRenderer->GetMaterial()->SetRenderQueue(renderQueue);
}

void CMeshRenderAnimation::UseAtlas(toolkit::UIAtlas* a) {
    atlas = engine::Ref<toolkit::UIAtlas>(a);
    ApplyAtlasMaterial();
}

// Tries the atlas already held, then the pool's kept object of that name, then a blocking load
// whose result goes into the pool. A failed load is not remembered, so the next call tries again.
toolkit::UIAtlas* CMeshRenderAnimation::GetAtlas() {
    if (atlas || m_atlasName.empty()) return atlas.get();
    CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();
    engine::Ref<engine::Object> kept = pool->GetDontDestroyObj(m_atlasName);
    // The pool may keep the atlas itself or the object that carries it, so both forms are tried.
    if (auto a = kept.As<toolkit::UIAtlas>()) {
        UseAtlas(a.get());
        return atlas.get();
    }
    if (auto go = kept.As<engine::GameObject>()) {
        if (auto a = go->GetComponent<toolkit::UIAtlas>()) {
            UseAtlas(a.get());
            return atlas.get();
        }
    }
    engine::Ref<engine::GameObject> loaded =
        CLoaderManager::GetInstance()->LoadSync<engine::GameObject>(m_atlasName, false, false, true);
    engine::Ref<toolkit::UIAtlas> a = loaded ? loaded->GetComponent<toolkit::UIAtlas>() : nullptr;
    if (!a) return nullptr;
    UseAtlas(a.get());
    pool->CacheDontDestroyObj(m_atlasName, a.get());
    return atlas.get();
}

void CMeshRenderAnimation::SetAtlasName(const std::string& name) {
    if (name == m_atlasName) return;
    // Dropped first, since GetAtlas returns a held atlas without looking at the name.
    atlas.reset();
    m_atlasName = name;
    if (meshRenderer) meshRenderer->SetSharedMaterial(nullptr);
    GetAtlas();
}

void CMeshRenderAnimation::SetSpritePrefix(const std::string& prefix) {
    if (prefix == spritePrefix) return;
    spritePrefix = prefix;
    m_sprites.clear();
    // The quad may have been sized from a sprite of the old prefix, so it has to be built anew.
    ClearMesh();
}

void CMeshRenderAnimation::RebuildSpriteList() {
    m_sprites.clear();
    if (!atlas) return;
    for (const toolkit::UISpriteData& s : atlas->spriteList) {
        // An empty prefix lists the whole atlas here, though Update plays nothing without a
        // prefix.
        if (spritePrefix.empty() || s.name.compare(0, spritePrefix.size(), spritePrefix) == 0) m_sprites.push_back(s);
    }
    // Text order: a10 before a2.
    std::sort(m_sprites.begin(), m_sprites.end(),
              [](const toolkit::UISpriteData& a, const toolkit::UISpriteData& b) { return a.name < b.name; });
}

// Rearms m_active, which a finished run without loop leaves false; setting playing alone would not
// restart such a run.
void CMeshRenderAnimation::StartPlay() {
    m_delta = 0;
    m_index = 0;
    playing = true;
    m_active = true;
}

// With no atlas held this clears the stored name, and GetAtlas then has nothing to load.
void CMeshRenderAnimation::SaveAtlasName() { m_atlasName = atlas ? atlas->GetGameObject()->GetName() : ""; }

// m_atlasName stays, so a later GetAtlas can bring the atlas back.
void CMeshRenderAnimation::ClearReference() {
    atlas.reset();
    if (meshRenderer) meshRenderer->SetSharedMaterial(nullptr);
}

void CMeshRenderAnimation::ClearMesh() {
    if (!m_mesh) return;
    // At the end of the frame: the renderer may still draw it this frame.
    engine::GameObject::Destroy(m_mesh);
    m_mesh.reset();
}

void CMeshRenderAnimation::Update() {
    if (!playing || !atlas || spritePrefix.empty()) return;
    if (m_sprites.empty()) RebuildSpriteList();
    if (m_sprites.empty()) {
        DB::LogError("prefix is error!");
        // Stops playback so the error is logged once and not on each frame.
        playing = false;
        return;
    }
    if (engine::Time::GetFrameCount() % kMaterialCheckFrames == 0 && meshRenderer &&
        meshRenderer->GetSharedMaterial().get() != atlas->hudMaterial())
        ApplyAtlasMaterial();
    const int count = static_cast<int>(m_sprites.size());
    // A single image needs no timing: it is drawn once and playback ends.
    if (count == 1) {
        m_index = 0;
        CalculateUV();
        playing = false;
        return;
    }
    // The fps test also keeps the division below from dividing by zero.
    if (!m_active || fps <= 0) return;
    m_delta += std::min(1.0f, engine::Time::GetUnscaledDeltaTime());
    const float rate = 1.0f / float(fps);
    // One long frame can take several steps: at fps 10, with 0.25 s gathered, two steps run and
    // 0.05 s is carried over.
    while (rate < m_delta) {
        m_delta -= rate;
        if (++m_index >= count) {
            m_index = 0;
            m_active = loop;
        }
        // Without loop, the wrap to 0 ends the run before CalculateUV, so the last image stays on
        // the quad.
        if (!m_active) break;
        CalculateUV();
    }
}

void CMeshRenderAnimation::CalculateUV() {
    if (m_index < 0 || m_index >= static_cast<int>(m_sprites.size())) return;
    m_uvSpriteData = m_sprites[size_t(m_index)];
    const toolkit::UISpriteData& s = m_uvSpriteData;
    // The size is fixed when the mesh is built, and later frames are stretched onto the same quad.
    // A 128-pixel width gives 1.28 units. A new SetPixelSize takes effect after ClearMesh.
    if (!m_mesh) {
        meshSizeX = float(pixelSizeX > 0 ? pixelSizeX : s.width) / PIXELS_RATE_TO_MORVEK;
        meshSizeZ = float(pixelSizeZ > 0 ? pixelSizeZ : s.height) / PIXELS_RATE_TO_MORVEK;
        m_mesh = BuildHeadMesh(meshFilter, meshSizeX, meshSizeZ, meshSegment, meshEulerAngles, "CMeshRenderAnimation");
        if (!m_mesh) return;
        m_meshUVCount = static_cast<int>(m_mesh->uv.size());
    }
    const toolkit::PixelTexture* tex = atlas ? atlas->texture() : nullptr;
    const float W = tex ? float(tex->width()) : 0, H = tex ? float(tex->height()) : 0;
    m_uvRect = engine::Rect(float(s.x), float(s.y), float(s.width), float(s.height));
    if (W == 0 || H == 0) {
        // No texture size to scale by: the rectangle stays in pixels.
        m_uvBegin = Vector2(float(s.x), float(s.y));
        m_uvEnd = Vector2(float(s.x + s.width), float(s.y + s.height));
    } else {
        // Atlas rows count from the top; v counts from the bottom.
        m_uvBegin = Vector2(float(s.x) / W, 1 - float(s.y + s.height) / H);
        // In a 256 x 256 texture, a 64 x 64 sprite at (64, 0) gets u 0.25 to 0.5 and v 0.75 to 1.
        m_uvEnd = Vector2(float(s.x + s.width) / W, 1 - float(s.y) / H);
    }
    SetUV(m_uvBegin, m_uvEnd);
}

// Keeps the corners in m_uvList even when there is no quad to write them to. The low-v row comes
// first.
void CMeshRenderAnimation::SetUV(Vector2 b, Vector2 e) {
    m_uvList = {Vector2(b.x, b.y), Vector2(e.x, b.y), Vector2(b.x, e.y), Vector2(e.x, e.y)};
    if (!m_mesh || m_mesh->uv.size() != 4) return;  // a frame rectangle fits a single quad only
    m_mesh->uv.assign(m_uvList.begin(), m_uvList.end());
}
