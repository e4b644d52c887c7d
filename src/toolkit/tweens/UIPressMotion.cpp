/*
 * Turns hover, press and drag messages into one of three poses and leaves the movement to the
 * subclass. The target's first pose is captured once, before any Apply, because subclasses work
 * out each pose from it. ReceiveMessage tracks the pressed and hovered flags and calls Go, which
 * captures first if Start has not managed to.
 */
#include "toolkit/tweens/UIPressMotion.h"

#include "engine/ComponentFields.h"
#include "toolkit/UIObjectPath.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIButton.h"

namespace toolkit {

void UIPressMotion::DeclareFields(engine::Fields<UIPressMotion>& f) {
    f.Field("tweenTarget", &UIPressMotion::tweenTargetPath).Field("duration", &UIPressMotion::duration);
}

engine::GameObject* UIPressMotion::target() {
    if (!tweenTarget && !tweenTargetPath.empty())
        tweenTarget = engine::Ref<engine::GameObject>(FindByPath(GetGameObject(), tweenTargetPath));
    if (tweenTarget) return tweenTarget.get();
    return tweenTargetPath.empty() ? GetGameObject() : nullptr;
}

void UIPressMotion::Start() {
    // With no target yet mCaptured stays false, so Go tries again later.
    if (mCaptured || !target()) return;
    Capture(*target());
    mCaptured = true;
}

void UIPressMotion::Go(Pose p, bool instant) {
    if (!mCaptured) Start();
    if (!mCaptured) return;
    mPose = p;
    Apply(*target(), p, instant);
}

bool UIPressMotion::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    if (engine::Ref<UIButton> b = GetComponent<UIButton>(); b && !b->isEnabled()) return false;
    const bool* on = std::get_if<bool>(&arg);
    if (name == UIMessage::Hover && on) {
        mHovered = *on;
        // While pressed, hover is only remembered; the release then picks Hover or Normal from it.
        if (!mPressed) Go(*on ? Pose::Hover : Pose::Normal);
        return true;
    }
    if (name == UIMessage::Press && on) {
        mPressed = *on;
        Go(*on ? Pose::Pressed : (mHovered ? Pose::Hover : Pose::Normal));
        return true;
    }
    // mPressed stays set, so dragging back over restores the pressed pose.
    if (name == UIMessage::DragOut && mPressed) {
        Go(Pose::Normal);
        return true;
    }
    if (name == UIMessage::DragOver && mPressed) {
        Go(Pose::Pressed);
        return true;
    }
    return false;
}

void UIPressMotion::OnDisable() {
    // Cleared so that a press cut short does not linger when enabled again.
    mPressed = mHovered = false;
    if (mCaptured && target() && mPose != Pose::Normal) Go(Pose::Normal, true);
}

void UIPressMotion::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // Only the path is a declared field, so the reference is copied here.
    tweenTarget = static_cast<const UIPressMotion&>(source).tweenTarget;
}

void UIPressMotion::RemapReferences(const engine::ReferenceMap& map) { map.Remap(tweenTarget); }

}  // namespace toolkit
