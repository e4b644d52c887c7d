#pragma once
// Plays one clip of a clip animation when its trigger fires: forward (from
// its start when reset), reverse (from its end) or toggled, enabling an
// inactive target when asked, and hiding the target after a play that
// finished in a chosen direction. onFinished runs when the clip reaches the
// end it plays towards.

#include <string>

#include "engine/Animation.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/TriggerMatch.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/tweens/UIPlayback.h"

namespace toolkit {

class UIAnimationTrigger : public engine::SwitchableComponent {
public:
    static UIAnimationTrigger* current;

    engine::Ref<engine::Animation> target;  // null: the one on this object
    // Names the animation's object from a template when no target is set.
    std::string targetPath;
    std::string clipName;
    TriggerOn trigger = TriggerOn::Click;
    PlayDirection playDirection = PlayDirection::Forward;
    bool resetOnPlay = false;
    WhenInactive ifDisabledOnPlay = WhenInactive::DoNothing;
    DisableWhenFinished disableWhenFinished = DisableWhenFinished::Never;
    UIDelegate onFinished;

    // False when there is no such animation or clip, or its object is off.
    bool Play(bool forward);
    bool isPlaying() const { return mPlaying; }
    // 1 forward, -1 reverse, 0 before the first play.
    int direction() const { return mDirection; }

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIAnimationTrigger>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Animation* animation();
    bool mPlaying = false;
    int mDirection = 0;
    bool mListening = false;
};

}  // namespace toolkit
