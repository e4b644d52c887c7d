#pragma once
// Combines meshes into one, as a skinned avatar merges its parts: every
// combine entry (a mesh and one of its sub-meshes) becomes its own sub-mesh
// of the result, in order; no transform is applied to the vertices.
//
// The vertices, bone weights and bind poses of a mesh are taken once for a
// run of consecutive entries naming that same mesh (a part with several
// sub-meshes), so the bind poses follow the bone list a caller builds part
// by part; each bone index is offset by the bind poses taken before it.
// Optional arrays (normals, uv, colours, weights) are kept only when every
// mesh taken has them; otherwise the result leaves them out.

#include <vector>

#include "engine/Assets.h"

namespace engine {

struct CombineInstance {
    Ref<Mesh> mesh;
    int subMeshIndex = 0;
};

class MeshCombine {
public:
    // Replaces `into`'s arrays with the combination. Entries without a mesh
    // or with a sub-mesh the mesh does not have add nothing.
    static void CombineMeshes(Mesh& into, const std::vector<CombineInstance>& entries);
};

}  // namespace engine
