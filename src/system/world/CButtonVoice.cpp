/*
 * Answers a click by playing voiceName through the sound manager; other messages, an inactive or
 * disabled component and an empty name return false and play nothing.
 */
#include "system/world/CButtonVoice.h"

#include "engine/ComponentFields.h"
#include "system/world/CSoundsManager.h"
#include "toolkit/input/UIMessage.h"

void CButtonVoice::DeclareFields(engine::Fields<CButtonVoice>& f) { f.Field("voiceName", &CButtonVoice::voiceName); }

bool CButtonVoice::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click || !IsActiveAndEnabled()) return false;
    if (voiceName.empty()) return false;
    if (CSoundsManager* m = CSoundsManager::getInstance()) m->playSound(voiceName);
    return true;
}
