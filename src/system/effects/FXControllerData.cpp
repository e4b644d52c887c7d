/*
 * Binds each play setting and material list of the effect template to the name it is read under,
 * so that template data can fill the members by name.
 */
#include "system/effects/FXControllerData.h"

#include "engine/ComponentFields.h"

// A member added to the class also needs a line here; without one the field table does not know
// it, and it keeps its initializer, such as 2 for duration.
void FXControllerData::DeclareFields(engine::Fields<FXControllerData>& f) {
    f.Field("remove_parent", &FXControllerData::remove_parent)
        .Field("dontRecycle", &FXControllerData::dontRecycle)
        .Field("duration", &FXControllerData::duration)
        .Field("IsLoop", &FXControllerData::IsLoop)
        .Field("PlayOnActive", &FXControllerData::PlayOnActive)
        .Field("isAsynTexture", &FXControllerData::isAsynTexture)
        .Field("mListMaterial", &FXControllerData::mListMaterial)
        .Field("mListRenderQueue", &FXControllerData::mListRenderQueue)
        .Field("mListShader", &FXControllerData::mListShader)
        .Field("mListShaderGUID", &FXControllerData::mListShaderGUID)
        .Field("mListProperty", &FXControllerData::mListProperty)
        .Field("mListTextureName", &FXControllerData::mListTextureName)
        .Field("mListTextureGUID", &FXControllerData::mListTextureGUID);
}
