#pragma once
// Draws the mesh of its object with a shared material. The mesh is the text
// mesh on the same object, else its MeshFilter's; bounds are that mesh's
// box in world space (a point at the object's position without one).

#include "engine/Bounds.h"
#include "engine/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    Bounds GetBounds() const;

    static void DeclareFields(Fields<MeshRenderer>& f);
};

}  // namespace engine
