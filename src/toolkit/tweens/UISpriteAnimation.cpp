/*
 * Plays a list of atlas sprites as frames on the object's UISprite. The names come from the atlas
 * by prefix, or from an explicit frame list, which Start applies second so that it wins. Update
 * gathers unscaled time and steps the index, and Show puts the frame on the sprite.
 */
#include "toolkit/tweens/UISpriteAnimation.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "toolkit/input/UIEventHost.h"

namespace toolkit {

void UISpriteAnimation::SetFrameList(std::string list) {
    if (list == m_strFrameList) return;
    m_strFrameList = std::move(list);
    RebulidSpriteListByFrameList();
}

void UISpriteAnimation::SetNamePrefix(std::string prefix) {
    if (prefix == namePrefix) return;
    namePrefix = std::move(prefix);
    RebuildSpriteList();
}

void UISpriteAnimation::RebuildSpriteList() {
    if (!mSprite) mSprite = GetComponent<UISprite>();
    mSpriteNames.clear();
    if (!mSprite || !mSprite->atlas()) return;
    // An empty prefix takes the whole atlas.
    for (const UISpriteData& s : mSprite->atlas()->spriteList)
        if (namePrefix.empty() || s.name.rfind(namePrefix, 0) == 0) mSpriteNames.push_back(s.name);
    // Text order, so numbers need padding: walk_10 sorts before walk_2.
    std::sort(mSpriteNames.begin(), mSpriteNames.end());
}

void UISpriteAnimation::RebulidSpriteListByFrameList() {
    // No list leaves the names found by prefix in place.
    if (m_strFrameList.empty()) return;
    mSpriteNames.clear();
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t comma = m_strFrameList.find(',', at);
        parts.push_back(m_strFrameList.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // The first part is a prefix for the rest: "run_,01,02" gives run_01 and run_02. A lone prefix
    // names no frames.
    if (parts.size() < 2) return;
    for (size_t i = 1; i < parts.size(); ++i) mSpriteNames.push_back(parts[0] + parts[i]);
}

void UISpriteAnimation::ResetToBeginning() {
    mActive = true;
    mIndex = 0;
    mDelta = 0;
    Show();
}

void UISpriteAnimation::Show() {
    if (!mSprite || mSpriteNames.empty()) return;
    mSprite->SetSpriteName(mSpriteNames[static_cast<size_t>(mIndex)]);
    if (snap) mSprite->MakePixelPerfect();
}

void UISpriteAnimation::Start() {
    RebuildSpriteList();
    RebulidSpriteListByFrameList();
}

void UISpriteAnimation::Update() {
    // The rate test also guards the division below.
    if (!mActive || framesPerSecond <= 0) return;
    if (mSpriteNames.size() < 2) {
        // The atlas may arrive after the start (loaded by name).
        if (mSprite && mSprite->atlas()) Start();
        return;
    }
    // Capped so that a long stall adds at most one second.
    mDelta += std::min(1.0f, engine::Time::GetUnscaledDeltaTime());
    const float rate = 1.0f / static_cast<float>(framesPerSecond);
    if (mDelta < rate) return;
    // Keeps the remainder: at 10 frames a second, 0.25 advances one frame and leaves 0.15 for
    // later updates.
    mDelta -= rate;
    if (++mIndex >= static_cast<int>(mSpriteNames.size())) {
        if (!loop) {
            // Stops on the last frame, which stays shown, and tells the scripts.
            mActive = false;
            mIndex = 0;
            // Raised after the state is reset, so a handler may call ResetToBeginning to play
            // again.
            UIEventHost::Raise(eventID, GetGameObject(), targetKey);
            return;
        }
        mIndex = 0;
    }
    Show();
}

void UISpriteAnimation::DeclareFields(engine::Fields<UISpriteAnimation>& f) {
    f.Field("namePrefix", &UISpriteAnimation::namePrefix)
        .Field("framesPerSecond", &UISpriteAnimation::framesPerSecond)
        .Field("loop", &UISpriteAnimation::loop)
        .Field("snap", &UISpriteAnimation::snap)
        .Field("eventID", &UISpriteAnimation::eventID)
        .Field("targetKey", &UISpriteAnimation::targetKey)
        .Field("frameList", &UISpriteAnimation::m_strFrameList);
}

}  // namespace toolkit
