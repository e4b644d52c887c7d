/*
 * Turns the parent of this object by vertical drags and settles it on a multiple of INTERVAL after
 * the release. OnDrag rotates, OnPress ends the drag, and Update eases the angle until mIsCenter
 * is set. Both paths pass through ClampAngles, which depends on the number of active skills.
 */
#include "system/ui/widgets/CSkillScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/input/UIMessage.h"

using engine::Vector3;

float CSkillScroll::SnapTarget(float z) { return INTERVAL * std::nearbyint(z / INTERVAL); }

void CSkillScroll::Start() {
    mIsDrag = false;
    mParent = engine::Ref<engine::Transform>(GetTransform()->GetParent());
    if (!mParent) return;
    USKBS_mParent = mParent->GetGameObject()->GetComponent<UISkillButtonSystem>();
    mLastParentAngles = mParent->GetLocalEulerAngles();
}

Vector3 CSkillScroll::ClampAngles(Vector3 e) {
    skillActCount = USKBS_mParent ? USKBS_mParent->listActiveCount() : 0;
    if (skillActCount < 5) return {e.x, e.y, 0};
    // Eight skills give 240: z between 0 and 135 goes back to 0, and z between 135 and 240 goes to
    // 240. With fewer than five the wheel stays at 0.
    maxAngle = 480 - 30.0f * static_cast<float>(skillActCount);
    if (e.z > 0 && e.z < 135)
        e.z = 0;
    else if (e.z > 135 && e.z < maxAngle)
        e.z = maxAngle;
    return e;
}

void CSkillScroll::OnDrag(engine::Vector2 delta) {
    if (!mParent) return;
    mIsDrag = true;
    const float turn = std::clamp(-(delta.y * ROTATE_SPEED * engine::Time::GetDeltaTime()), -15.0f, 15.0f);
    mParent->Rotate(Vector3::forward(), turn, engine::Space::Self);
    mParent->SetLocalEulerAngles(ClampAngles(mParent->GetLocalEulerAngles()));
}

void CSkillScroll::OnPress(bool pressed) {
    if (pressed || !mIsDrag || !mParent) return;
    mIsDrag = false;
    mIsCenter = std::fmod(mParent->GetLocalEulerAngles().z, INTERVAL) == 0;
}

bool CSkillScroll::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == toolkit::UIMessage::Drag) {
        if (const auto* d = std::get_if<engine::Vector2>(&arg)) OnDrag(*d);
        return true;
    }
    if (name == toolkit::UIMessage::Press) {
        if (const bool* b = std::get_if<bool>(&arg)) OnPress(*b);
        return true;
    }
    return false;
}

void CSkillScroll::Update() {
    if (!mParent) return;
    if (!mIsDrag && !mIsCenter) {
        const Vector3 e = mParent->GetLocalEulerAngles();
        const float t = SnapTarget(e.z);
        // Covers a share of the remaining angle, 20 percent at 0.02 s; the cap of 1 prevents
        // overshooting after a long frame.
        float z = e.z + (t - e.z) * std::min(1.0f, engine::Time::GetDeltaTime() * 10);
        if (std::fabs(z - t) <= 1) {
            z = t;
            mIsCenter = true;
        }
        mParent->SetLocalEulerAngles(ClampAngles({e.x, e.y, z}));
    }
    const Vector3 now = mParent->GetLocalEulerAngles();
    if (now != mLastParentAngles) {
        mLastParentAngles = now;
        // Sets the world rotation again whenever the parent has turned, so this object does not
        // turn with it.
        GetTransform()->SetRotation(engine::Quaternion::Euler(skIconVe));
    }
}
