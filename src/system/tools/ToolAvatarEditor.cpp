/*
 * Draws the tester's buttons and carries out their presses within the same GUI call. The clip
 * count is cached in count and refreshed when another avatar is assigned or the button is pressed.
 * The hit dummy is a full copy of the avatar's object, tracked by avatarDoll and isShowDoll
 * together.
 */
#include "system/tools/ToolAvatarEditor.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ImmediateGui.h"
#include "engine/Transform.h"

using engine::ImmediateGui;

engine::Ref<ToolAvatarEditor> ToolAvatarEditor::Instance;

void ToolAvatarEditor::DeclareFields(engine::Fields<ToolAvatarEditor>& f) {
    f.Field("avatar", &ToolAvatarEditor::avatar);
}

void ToolAvatarEditor::Awake() {
    if (!Instance) Instance = this;
}

void ToolAvatarEditor::OnDestroy() {
    // Only the holder clears Instance, so destroying a second tester leaves the first one in
    // place.
    if (Instance.get() == this) Instance = nullptr;
}

void ToolAvatarEditor::Refresh() {
    count = avatar && avatar->animationMotion ? avatar->animationMotion->lstAniamtionCount() : 0;
}

void ToolAvatarEditor::ToggleDoll() {
    if (isShowDoll) {
        if (avatarDoll && avatarDoll->GetGameObject()) engine::GameObject::Destroy(avatarDoll->GetGameObject());
        avatarDoll = nullptr;
        isShowDoll = false;
        return;
    }
    // Relies on avatar being set, which OnImmediateGui checks before it draws the button.
    engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(avatar->GetGameObject());
    if (!copy) return;
    avatarDoll = copy->GetComponent<CAvatar>();
    // In front of the model, two bound radii out, measured from the world origin.
    const engine::GameObject* model = avatar->avatar ? avatar->avatar.get() : avatar->GetGameObject();
    // Without a capsule the radius is 0 and the dummy lands on the world origin.
    const float radius = avatar->avatarCapsule ? avatar->avatarCapsule->boundRadius : 0.0f;
    copy->GetTransform()->SetPosition(model->GetTransform()->GetForward() * (2.0f * radius));
    isShowDoll = true;
}

void ToolAvatarEditor::OnImmediateGui() {
    if (!avatar) return;
    if (avatar != preAvatar) {
        Refresh();
        preAvatar = avatar;
    }
    if (ImmediateGui::Button({1, 1, 120, 25}, "刷新")) Refresh();
    if (ImmediateGui::Button({125, 1, 120, 25}, "显示受击者")) ToggleDoll();
    const CAnimationMotion* motion = avatar->animationMotion.get();
    // Both limits are needed: count may be stale, and a list that has shrunk since the last
    // refresh must not be overrun.
    for (int k = 0; motion && k < count && k < motion->lstAniamtionCount(); ++k) {
        const std::string name = motion->lstAniamtion[static_cast<size_t>(k)]->getName();
        if (ImmediateGui::Button({1, 30.0f + 30.0f * float(k), 200, 25}, "动作: " + name))
            avatar->animationMotion->play(name);
    }
}
