#pragma once
// Plays a sound when its trigger fires (a two-way trigger plays on the way
// on only), unless a button on the object is disabled. Sounds go to the
// installed player (the program's audio); without one the toolkit keeps the
// recent plays, so what would have sounded can be read back. The shared
// volume scales every play; at 0 nothing plays.

#include <functional>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/TriggerMatch.h"

namespace toolkit {

class UIClickSound : public engine::SwitchableComponent {
public:
    struct Played {
        engine::Ref<engine::AudioClip> clip;
        float volume = 1, pitch = 1;
    };
    using Player = std::function<void(const Played&)>;
    static constexpr size_t kHistory = 32;

    engine::Ref<engine::AudioClip> audioClip;
    TriggerOn trigger = TriggerOn::Click;
    float volume = 1;
    float pitch = 1;

    static float soundVolume;
    // Returns the player installed before.
    static Player SetPlayer(Player p);
    // Plays through the player (or into the history); false when muted or
    // there is no clip.
    static bool Play(const engine::Ref<engine::AudioClip>& clip, float volume, float pitch);
    // Plays without a player, oldest first (at most kHistory).
    static const std::vector<Played>& history();
    static void ClearHistory();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIClickSound>& f);
    void CopyFrom(const engine::Component& source) override;
};

}  // namespace toolkit
