#pragma once
// The avatar animation tester: a button per clip of the avatar under test
// that plays it, a refresh button, and a button that shows or removes a hit
// dummy (a copy of the avatar) in front of it.

#include <cstdint>

#include "engine/ComponentFields.h"
#include "engine/SwitchableComponent.h"
#include "system/world/CAvatar.h"

class ToolAvatarEditor : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<ToolAvatarEditor>& f);

    // The first tester to wake.
    static engine::Ref<ToolAvatarEditor> Instance;

    engine::Ref<CAvatar> avatar;
    engine::Ref<CAvatar> preAvatar;
    int32_t count = 0;
    engine::Ref<CAvatar> avatarDoll;
    bool isShowDoll = false;

    // The clip count of the avatar under test.
    void Refresh();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnImmediateGui() override;

private:
    void ToggleDoll();
};
