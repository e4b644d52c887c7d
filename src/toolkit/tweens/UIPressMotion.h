#pragma once
// Base of the button helpers that move a target while it is hovered or
// pressed (scale, offset, rotation): it follows the hover and press
// messages, and tweens the target from where it is to the state's pose over
// `duration`. A disabled button on the object keeps it still; disabling the
// helper puts the target back in its first pose at once.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class UIPressMotion : public engine::SwitchableComponent {
public:
    enum class Pose { Normal, Hover, Pressed };

    engine::Ref<engine::GameObject> tweenTarget;  // null: this object
    // Names the target from a template (see UIObjectPath.h) when none is set.
    std::string tweenTargetPath;
    float duration = 0.2f;

    Pose pose() const { return mPose; }
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIPressMotion>& f);
    void CopyFrom(const engine::Component& source) override;
    // A copy's target (also one found by path already) is its own copy of it.
    void RemapReferences(const engine::ReferenceMap& map) override;

protected:
    void Start() override;
    void OnDisable() override;
    engine::GameObject* target();
    // Records the target's first pose.
    virtual void Capture(engine::GameObject& target) = 0;
    // Moves towards the pose (at once with instant).
    virtual void Apply(engine::GameObject& target, Pose pose, bool instant) = 0;
    // Runs the target's tween of kind T (added when missing) from -> to, or
    // stops it when instant (the caller then sets the value itself).
    template <typename T, typename V>
    void TweenTo(engine::GameObject& go, V from, V to, bool instant) {
        engine::Ref<T> t = go.GetComponent<T>();
        if (instant || duration <= 0) {
            if (t) t->SetEnabled(false);
            return;
        }
        if (!t) t = go.AddComponent<T>();
        t->style = UITweener::Style::Once;
        t->delay = 0;
        t->from = from;
        t->to = to;
        t->duration = duration;
        t->Play(true);
        t->ResetToBeginning();
    }

private:
    void Go(Pose p, bool instant = false);
    bool mCaptured = false;
    bool mPressed = false;
    bool mHovered = false;
    Pose mPose = Pose::Normal;
};

}  // namespace toolkit
