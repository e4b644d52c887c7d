#pragma once
// Draws a skinned mesh: the shared mesh, the bones its weights index (in
// the mesh's bind-pose order) and one material per sub-mesh. Headless: it
// only holds what a renderer would be told, so tests can read it back.
// Its materials are those of every renderer (one per sub-mesh).

#include <vector>

#include "engine/Assets.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

namespace engine {

template <typename T>
class Fields;

class SkinnedMeshRenderer : public Renderer {
public:
    const Ref<Mesh>& GetSharedMesh() const { return m_sharedMesh; }
    void SetSharedMesh(Ref<Mesh> mesh) { m_sharedMesh = std::move(mesh); }

    const std::vector<Ref<Transform>>& GetBones() const { return m_bones; }
    void SetBones(std::vector<Ref<Transform>> bones) { m_bones = std::move(bones); }

    static void DeclareFields(Fields<SkinnedMeshRenderer>& f);

private:
    Ref<Mesh> m_sharedMesh;
    std::vector<Ref<Transform>> m_bones;
};

}  // namespace engine
