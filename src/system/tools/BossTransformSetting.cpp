/*
 * Tracks the boss portrait on show and edits its scale from the GUI pass. Start looks up the main
 * container once; Update searches it until the boss UI exists, caches one model per boss type and
 * reads the values of the active one. Nothing is drawn until a portrait has been found.
 */
#include "system/tools/BossTransformSetting.h"

#include "engine/GameObject.h"
#include "engine/ImmediateGui.h"
#include "engine/Screen.h"
#include "system/tools/GameProfiler.h"

using engine::ImmediateGui;

void BossTransformSetting::Start() {
    IsOpen = true;
    engine::Ref<engine::GameObject> main = engine::GameObject::Find("UI Root/Container_Main");
    MainTrans = main ? engine::Ref<engine::Transform>(main->GetTransform()) : nullptr;
}

void BossTransformSetting::Update() {
    if (!IsOpen) return;
    if (!BossUI) {
        engine::Transform* found = MainTrans ? MainTrans->Find("ui_JZ_BOSS/container") : nullptr;
        if (!found) return;
        BossUI = found;
        BossParents.clear();
        // A view without this model leaves an empty entry, which the loop below skips.
        for (const std::string& t : BossType) BossParents.emplace_back(BossUI->Find(t + "/avatarModel"));
    }
    // The first active portrait in BossType order wins. When none is active, BossTrans keeps the
    // previous one.
    for (const auto& p : BossParents) {
        if (p && p->GetGameObject() && p->GetGameObject()->IsActiveInHierarchy()) {
            BossTrans = p;
            break;
        }
    }
    if (!BossTrans) return;
    Scale = BossTrans->GetLocalScale().x;
    if (engine::Transform* avatar = BossTrans->Find("ui_avatar")) Rotation = avatar->GetLocalEulerAngles().y;
}

void BossTransformSetting::OnImmediateGui() {
    if (!IsOpen || !BossTrans) return;
    const float W = static_cast<float>(engine::Screen::GetWidth());
    const float h = hight * static_cast<float>(engine::Screen::GetHeight());
    ImmediateGui::BeginHorizontal("Box", h);
    ImmediateGui::LayoutLabel("旋转值：" + GameProfiler::FloatText(Rotation), 0.2f * W, h);
    ImmediateGui::LayoutLabel("缩放值：" + GameProfiler::FloatText(Scale), 0.2f * W, h);
    const bool smaller = ImmediateGui::LayoutButton("缩小:", 0.15f * W, h);
    const bool larger = ImmediateGui::LayoutButton("放大:", 0.15f * W, h);
    ImmediateGui::EndHorizontal();
    if (!smaller && !larger) return;
    // Scale holds the x axis read in Update and is written to all three axes: growing from 2 gives
    // 3 on each.
    Scale += smaller ? -1.0f : 1.0f;
    BossTrans->SetLocalScale({Scale, Scale, Scale});
}
