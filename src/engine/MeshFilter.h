#pragma once
// Holds the mesh a MeshRenderer on the same object draws. The shared mesh
// may be used by many filters; GetMesh gives this filter its own copy of
// it on first use, so changes stay with this object.

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/Component.h"

namespace engine {

class MeshFilter : public Component {
public:
    const Ref<Mesh>& GetSharedMesh() const { return m_mesh; }
    void SetSharedMesh(Ref<Mesh> mesh);
    // This filter's own mesh: a copy of the shared one made on first call
    // (an empty mesh when there is none).
    const Ref<Mesh>& GetMesh();
    // Assigns the mesh as this filter's own.
    void SetMesh(Ref<Mesh> mesh);

    static void DeclareFields(Fields<MeshFilter>& f);
    void CopyFrom(const Component& source) override;

private:
    Ref<Mesh> m_mesh;
    bool m_owned = false;
};

}  // namespace engine
