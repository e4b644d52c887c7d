#pragma once
// Layer names the effect code compares and assigns. A game's scenes may name
// them anywhere; the slots below are taken only for names still missing.

namespace EffectLayers {

inline constexpr const char* kDefault = "Default";
inline constexpr const char* kEffect = "Effect";
inline constexpr const char* kAvatarUI = "avatarUI";
inline constexpr const char* kEffectUI = "EffectUI";
inline constexpr const char* kBack2d = "Back2d";

void Ensure();

}  // namespace EffectLayers
