/*
 * Declares the one shared object through which user-interface code can set up an avatar preview by
 * way of the AvatarPreviewServices interface, without needing the CAvatarModel class, which is
 * only forward-declared here.
 */
#pragma once
// The world's side of the value binding's avatar-preview properties.

#include "system/ui/AvatarPreviewServices.h"

class CAvatarModel;

class AvatarPreviewHost final : public AvatarPreviewServices {
public:
    static AvatarPreviewHost& Instance();

    void SetAssetName(engine::Component* preview, const std::string& name) override;
    void SetAniName(engine::Component* preview, const std::string& name) override;
    void SetLayerName(engine::Component* preview, const std::string& name) override;
    void UpdateElement(engine::Component* preview, const CAvatarElementData& data) override;

private:
    static CAvatarModel& Model(engine::Component* preview);
};
