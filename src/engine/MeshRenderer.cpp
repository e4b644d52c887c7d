/*
 * Finds the mesh the object shows and wraps its local box, corner by corner, in a world-space box.
 */
#include "engine/MeshRenderer.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/MeshFilter.h"
#include "engine/TextMesh.h"
#include "engine/Transform.h"

namespace engine {

Bounds MeshRenderer::GetBounds() const {
    const Transform* t = GetTransform();
    if (!t) return {};
    Ref<TextMesh> text = GetComponent<TextMesh>();
    const Mesh* mesh = text ? &text->GetMesh() : nullptr;
    Ref<MeshFilter> filter = mesh ? nullptr : GetComponent<MeshFilter>();
    // Reads the shared mesh, as GetMesh could make a private copy just to measure it.
    if (filter && filter->GetSharedMesh()) mesh = filter->GetSharedMesh().get();
    if (!mesh || mesh->vertices.empty()) return Bounds(t->GetPosition(), Vector3());
    // The world box around the local box's eight corners.
    const Bounds local = mesh->GetBounds();
    const Vector3 mn = local.min(), mx = local.max();
    Bounds world(t->TransformPoint(mn), Vector3());
    // Starts at 1 because corner 0, mn, already seeds the box; bit 0 picks x, bit 1 y, bit 2 z.
    for (int c = 1; c < 8; ++c) {
        world.Encapsulate(t->TransformPoint(Vector3(c & 1 ? mx.x : mn.x, c & 2 ? mx.y : mn.y, c & 4 ? mx.z : mn.z)));
    }
    return world;
}

void MeshRenderer::DeclareFields(Fields<MeshRenderer>& f) { f.Base<Renderer>(); }

}  // namespace engine
