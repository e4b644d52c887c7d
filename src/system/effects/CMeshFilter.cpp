/*
 * Builds a flat grid mesh on request and hands it to the object's mesh filter. Waking gathers the
 * material and the filter but makes no mesh; that waits for CreateMeshFilter.
 */
#include "system/effects/CMeshFilter.h"

#include "engine/ComponentFields.h"
#include "system/effects/GridMeshBuilder.h"

void CMeshFilter::DeclareFields(engine::Fields<CMeshFilter>& f) {
    f.Field("meshSizeX", &CMeshFilter::meshSizeX)
        .Field("meshSizeZ", &CMeshFilter::meshSizeZ)
        .Field("meshSegment", &CMeshFilter::meshSegment);
}

void CMeshFilter::Awake() {
    // The renderer's own copy, so what the scripts change stays on this grid.
    if (engine::Ref<engine::MeshRenderer> r = GetComponent<engine::MeshRenderer>()) material = r->GetMaterial();
    mf = GetComponent<engine::MeshFilter>();
}

void CMeshFilter::CreateMeshFilter() {
    engine::Ref<engine::Mesh> mesh = engine::MakeRef<engine::Mesh>("CMeshFilter");
    // A failed build returns here, so the filter keeps the mesh it had.
    if (!GridMeshBuilder::Build(*mesh, meshSizeX, meshSizeZ, meshSegment, "CMeshFilter")) return;
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    // Covers a filter that Awake did not find; if there is still none, one is added.
    if (!mf) mf = GetComponent<engine::MeshFilter>();
    if (!mf && GetGameObject()) mf = GetGameObject()->AddComponent<engine::MeshFilter>();
    if (mf) mf->SetMesh(mesh);
}
