/*
 * Builds a grid mesh on waking and maps a texture rectangle, begin to end, onto it. SetUV is the
 * entry point for later changes: it stores the rectangle, builds the mesh if that has not worked
 * yet, and rewrites the uv of the shared m_mesh.
 */
#include "system/effects/CMeshFilterUVOffset.h"

#include "engine/ComponentFields.h"
#include "system/core/log/DB.h"
#include "system/effects/GridMeshBuilder.h"

void CMeshFilterUVOffset::DeclareFields(engine::Fields<CMeshFilterUVOffset>& f) {
    f.Field("arg", &CMeshFilterUVOffset::arg)
        .Field("begin", &CMeshFilterUVOffset::begin)
        .Field("end", &CMeshFilterUVOffset::end)
        .Field("meshSizeX", &CMeshFilterUVOffset::meshSizeX)
        .Field("meshSizeZ", &CMeshFilterUVOffset::meshSizeZ)
        .Field("meshSegment", &CMeshFilterUVOffset::meshSegment);
}

void CMeshFilterUVOffset::Awake() {
    SetEnabled(false);  // nothing to do per frame
    meshRenderer = GetComponent<engine::MeshRenderer>();
    meshFilter = GetComponent<engine::MeshFilter>();
    BuildMesh();
    // Without this check a failed build would be tried a second time at once, since SetUV builds
    // when m_mesh is empty.
    if (m_mesh) SetUV(begin, end);
}

void CMeshFilterUVOffset::BuildMesh() {
    engine::Ref<engine::Mesh> mesh = engine::MakeRef<engine::Mesh>("CMeshFilterUVOffset");
    if (!GridMeshBuilder::Build(*mesh, meshSizeX, meshSizeZ, meshSegment, "CMeshFilterUVOffset")) return;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    if (!meshFilter) meshFilter = GetComponent<engine::MeshFilter>();
    if (!meshFilter && GetGameObject()) meshFilter = GetGameObject()->AddComponent<engine::MeshFilter>();
    if (meshFilter) meshFilter->SetMesh(mesh);
    // Set on success alone, so an empty m_mesh means there is nothing to map.
    m_mesh = mesh;
    m_meshUVCount = static_cast<int>(mesh->uv.size());
}

void CMeshFilterUVOffset::SetUV(engine::Vector2 b, engine::Vector2 e) {
    begin = b;
    end = e;
    if (!meshFilter || !m_mesh) BuildMesh();
    if (!m_mesh) return;
    if (m_mesh->uv.size() != 4) {
        // The rectangle is a quad's: a finer grid keeps its own uv.
        DB::LogWarning("CMeshFilterUVOffset.SetUV: the mesh is no single quad (meshSegment " +
                       std::to_string(meshSegment) + ")");
        return;
    }
    // The low-v row comes first, left to right: begin (0, 0.5) and end (0.5, 1) give (0, 0.5),
    // (0.5, 0.5), (0, 1), (0.5, 1).
    m_uvList = {engine::Vector2(b.x, b.y), engine::Vector2(e.x, b.y), engine::Vector2(b.x, e.y),
                engine::Vector2(e.x, e.y)};
    m_mesh->uv.assign(m_uvList.begin(), m_uvList.end());
}
