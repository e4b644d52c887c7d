/*
 * Keeps one mesh reference plus m_owned, which tells whether GetMesh may hand the mesh out as it
 * is or must first replace it with a copy.
 */
#include "engine/MeshFilter.h"

#include "engine/ComponentFields.h"

namespace engine {

void MeshFilter::DeclareFields(Fields<MeshFilter>& f) {
    f.Custom("mesh", [](MeshFilter& m, const nlohmann::json& v) {
        Ref<Mesh> mesh;
        // A failed read leaves the current mesh in place.
        if (!BundleRefs::Read(v, mesh)) return false;
        m.SetSharedMesh(std::move(mesh));
        return true;
    });
}

void MeshFilter::SetSharedMesh(Ref<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_owned = false;
}

const Ref<Mesh>& MeshFilter::GetMesh() {
    if (!m_owned || !m_mesh) {
        Ref<Mesh> own = m_mesh ? m_mesh->Clone().As<Mesh>() : MakeRef<Mesh>("Mesh");
        // Named before m_mesh is overwritten, while it still refers to the original; a mesh made
        // from nothing stays plain "Mesh".
        if (own && m_mesh) own->SetName(m_mesh->GetName() + " Instance");
        m_mesh = std::move(own);
        m_owned = true;
    }
    return m_mesh;
}

void MeshFilter::SetMesh(Ref<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_owned = true;
}

void MeshFilter::CopyFrom(const Component& source) {
    Component::CopyFrom(source);
    // A copied object shares the mesh until it asks for its own.
    m_mesh = static_cast<const MeshFilter&>(source).m_mesh;
    m_owned = false;
}

}  // namespace engine
