/*
 * Merges meshes in two passes over the same entries. The first sums sizes and decides which
 * optional arrays survive; the second appends vertices and bones once per run and rebases the
 * indices. Both passes must skip entries and detect runs by the same tests, or the kept arrays
 * would stop matching the vertices.
 */
#include "engine/MeshCombine.h"

namespace engine {

namespace {

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void MeshCombine::CombineMeshes(Mesh& into, const std::vector<CombineInstance>& entries) {
    // Which meshes contribute their vertices: the first entry of each run.
    size_t vertexCount = 0, indexCount = 0, boneCount = 0;
    bool normals = true, uv = true, colors = true, weights = true;
    const Mesh* last = nullptr;
    for (const CombineInstance& e : entries) {
        const Mesh* m = e.mesh.get();
        if (!m || e.subMeshIndex < 0 || e.subMeshIndex >= m->GetSubMeshCount()) continue;
        indexCount += static_cast<size_t>(m->GetSubMesh(e.subMeshIndex).indexCount);
        // The validity test comes before last is updated, so a skipped entry does not end a run.
        // Entries A, B, A copy A's vertices twice.
        if (m == last) continue;
        last = m;
        vertexCount += m->vertices.size();
        boneCount += m->bindposes.size();
        normals = normals && m->normals.size() == m->vertices.size();
        uv = uv && m->uv.size() == m->vertices.size();
        colors = colors && m->colors.size() == m->vertices.size();
        weights = weights && m->boneWeights.size() == m->vertices.size();
    }

    // The sources are read again after this, so into must not be one of the entry meshes.
    into.Clear();
    into.vertices.reserve(vertexCount);
    if (normals) into.normals.reserve(vertexCount);
    if (uv) into.uv.reserve(vertexCount);
    if (colors) into.colors.reserve(vertexCount);
    if (weights) into.boneWeights.reserve(vertexCount);
    into.bindposes.reserve(boneCount);
    into.triangles.reserve(indexCount);

    last = nullptr;
    int32_t vertexBase = 0, boneBase = 0;
    for (const CombineInstance& e : entries) {
        const Mesh* m = e.mesh.get();
        if (!m || e.subMeshIndex < 0 || e.subMeshIndex >= m->GetSubMeshCount()) continue;
        if (m != last) {
            last = m;
            // Both bases are read before appending. With 100 vertices and 20 bind poses already
            // taken, vertex index 5 becomes 105 and bone index 3 becomes 23.
            vertexBase = static_cast<int32_t>(into.vertices.size());
            boneBase = static_cast<int32_t>(into.bindposes.size());
            Append(into.vertices, m->vertices);
            if (normals) Append(into.normals, m->normals);
            if (uv) Append(into.uv, m->uv);
            if (colors) Append(into.colors, m->colors);
            if (weights) {
                for (BoneWeight w : m->boneWeights) {
                    w.boneIndex0 += boneBase;
                    w.boneIndex1 += boneBase;
                    w.boneIndex2 += boneBase;
                    w.boneIndex3 += boneBase;
                    into.boneWeights.push_back(w);
                }
            }
            Append(into.bindposes, m->bindposes);
        }
        const SubMeshDescriptor d = m->GetSubMesh(e.subMeshIndex);
        // Skipped entries leave no gap, so later sub-mesh numbers can be lower than their entry
        // numbers.
        SubMeshDescriptor out{static_cast<int32_t>(into.triangles.size()), d.indexCount};
        const int32_t* src = m->triangles.data() + d.indexStart;
        for (int32_t i = 0; i < d.indexCount; ++i) into.triangles.push_back(src[i] + vertexBase);
        into.subMeshes.push_back(out);
    }
}

}  // namespace engine
