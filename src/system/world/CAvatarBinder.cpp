/*
 * Declares the component's stored lists and, on waking, binds each material to the shader
 * reference and identifier at the same index. The length of materials decides how many entries are
 * read.
 */
#include "system/world/CAvatarBinder.h"

#include "engine/ComponentFields.h"
#include "system/world/AvatarShader.h"

void CAvatarBinder::DeclareFields(engine::Fields<CAvatarBinder>& f) {
    f.Field("materials", &CAvatarBinder::materials)
        .Field("shaders", &CAvatarBinder::shaders)
        .Field("shadersGUID", &CAvatarBinder::shadersGUID)
        .Field("renderers", &CAvatarBinder::renderers)
        .OwnTree();
}

void CAvatarBinder::Awake() {
    for (size_t i = 0; i < materials.size(); ++i) {
        // An empty slot still counts as an index, which keeps the three lists in step.
        if (!materials[i]) continue;
        // A missing reference or identifier reads as empty text.
        const std::string ref = i < shaders.size() ? shaders[i] : std::string();
        const std::string guid = i < shadersGUID.size() ? shadersGUID[i] : std::string();
        AvatarShader::Bind(materials[i].get(), ref, guid);
    }
}
