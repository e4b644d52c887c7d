#pragma once
// Plays the tweens of a target object (of one tween group, optionally with
// those of its children) when its trigger fires: forward, reverse or
// toggled, reset first when asked, enabling an inactive target when asked,
// and hiding the target after a play that finished in a chosen direction.
// onFinished runs once every tween of a play has finished.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/input/TriggerMatch.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/tweens/UIPlayback.h"

namespace toolkit {

class UITweener;

class UITweenTrigger : public engine::SwitchableComponent {
public:
    // The trigger whose onFinished list is running.
    static UITweenTrigger* current;

    engine::Ref<engine::GameObject> tweenTarget;  // null: this object
    // Names the target from a template (see UIObjectPath.h) when none is set.
    std::string tweenTargetPath;
    int tweenGroup = 0;
    TriggerOn trigger = TriggerOn::Click;
    PlayDirection playDirection = PlayDirection::Forward;
    bool resetOnPlay = false;
    // Resets only tweens that are not running.
    bool resetIfDisabled = false;
    bool includeChildren = false;
    WhenInactive ifDisabledOnPlay = WhenInactive::DoNothing;
    DisableWhenFinished disableWhenFinished = DisableWhenFinished::Never;
    UIDelegate onFinished;

    // Plays as the trigger would with that report; false when nothing played.
    bool Play(bool forward);
    // Tweens of the last play still running.
    int runningCount() const { return mRunning; }

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UITweenTrigger>& f);
    void CopyFrom(const engine::Component& source) override;
    // A copy's target (also one found by path already) is its own copy of it.
    void RemapReferences(const engine::ReferenceMap& map) override;

protected:
    void Start() override;

private:
    void TweenFinished(int play, UITweener* tween);
    engine::Ref<engine::GameObject> Target();
    int mRunning = 0;
    int mPlay = 0;
    bool mListening = false;
};

}  // namespace toolkit
