/*
 * Draws a bar whose length follows value by scaling and shifting the object. Update does the work
 * when value differs from m_lastValue: it builds the mesh at full size the first time value is
 * above 0, and hides the renderer at 0.
 */
#include "system/effects/CMeshRenderSlider.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/Transform.h"

void CMeshRenderSlider::DeclareFields(engine::Fields<CMeshRenderSlider>& f) {
    f.Field("meshSizeX", &CMeshRenderSlider::meshSizeX)
        .Field("meshSizeZ", &CMeshRenderSlider::meshSizeZ)
        .Field("meshSegment", &CMeshRenderSlider::meshSegment)
        .Field("meshEulerAngles", &CMeshRenderSlider::meshEulerAngles)
        .Field("width", &CMeshRenderSlider::width)
        .Field("height", &CMeshRenderSlider::height)
        .Field("value", &CMeshRenderSlider::value)
        .Field("renderQueue", &CMeshRenderSlider::renderQueue);
}

void CMeshRenderSlider::Awake() {
    m_lastValue = 0;
    meshRenderer = GetComponent<engine::MeshRenderer>();
    meshFilter = GetComponent<engine::MeshFilter>();
}

void CMeshRenderSlider::Update() {
    // The clamped number is written back, so a value held at 1.5 becomes 1 and then counts as
    // unchanged.
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == m_lastValue) return;
    if (value > 0) {
        if (meshRenderer) meshRenderer->SetEnabled(true);
        if (!m_mesh) {
            // The mesh has the full bar's size; value acts through the object's scale alone.
            meshSizeX = float(width) / PIXELS_RATE_TO_MORVEK;
            meshSizeZ = float(height) / PIXELS_RATE_TO_MORVEK;
            m_mesh = BuildHeadMesh(meshFilter, meshSizeX, meshSizeZ, meshSegment, meshEulerAngles, "CMeshRenderSlider");
            if (m_mesh) m_meshVertCount = static_cast<int>(m_mesh->vertices.size());
            // The bar's own copies: other bars sharing the material keep their queue.
            if (m_mesh && renderQueue > 0 && meshRenderer && !meshRenderer->GetSharedMaterials().empty())
                for (const engine::Ref<engine::Material>& m : meshRenderer->GetMaterials())
                    if (m) m->SetRenderQueue(renderQueue);
        }
        engine::Transform* t = GetTransform();
        const engine::Vector3 s = t->GetLocalScale();
        t->SetLocalScale({value, s.y, s.z});
        // Keeps the left edge where the full bar's is (for a bar at local x 0).
        const engine::Vector3 p = t->GetLocalPosition();
        // 200 is twice the 100 pixels a unit. With width 100 and value 0.5 the shift is -0.25, so
        // a centred bar spans -0.5 to 0 instead of -0.5 to 0.5.
        t->SetLocalPosition({(value - 1) * float(width) / 200.0f, p.y, p.z});
    } else if (meshRenderer) {
        meshRenderer->SetEnabled(false);
    }
    m_lastValue = value;
}
