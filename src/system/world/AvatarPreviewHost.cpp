/*
 * Passes avatar-preview settings on to the CAvatarModel behind a general component pointer. Each
 * setter goes through Model, which checks the type first, so a wrong component stops the call
 * before anything is changed.
 */
#include "system/world/AvatarPreviewHost.h"

#include <stdexcept>

#include "system/world/CAvatarModel.h"

AvatarPreviewHost& AvatarPreviewHost::Instance() {
    static AvatarPreviewHost host;
    return host;
}

CAvatarModel& AvatarPreviewHost::Model(engine::Component* preview) {
    // The cast also yields null for a null preview, so that case throws as well.
    auto* model = dynamic_cast<CAvatarModel*>(preview);
    if (!model) throw std::runtime_error("TargetValue: the component is not a CAvatarModel");
    return *model;
}

void AvatarPreviewHost::SetAssetName(engine::Component* preview, const std::string& name) {
    Model(preview).setAssetName(name);
}
void AvatarPreviewHost::SetAniName(engine::Component* preview, const std::string& name) {
    Model(preview).setAniName(name);
}
void AvatarPreviewHost::SetLayerName(engine::Component* preview, const std::string& name) {
    Model(preview).setLayerName(name);
}
void AvatarPreviewHost::UpdateElement(engine::Component* preview, const CAvatarElementData& data) {
    Model(preview).setUpdateElement(data);
}
