/*
 * Advances one clip's play time frame by frame, calls its events once their time has come and
 * decides at the end of a pass whether to repeat or finish. loopTime is the number of passes asked
 * for, m_loopTime those still left.
 */
#include "system/world/UnitAnimation.h"

#include <algorithm>
#include <utility>

#include "engine/Time.h"

UnitAnimation::UnitAnimation(std::string name, float length, uint32_t uid)
    : m_strNames(std::move(name)), m_fLength(length), m_uid(uid) {}

float UnitAnimation::animationRatio() const {
    // At length 2 and rate 2 a pass lasts 1 second, so 0.5 seconds of play give 0.5 / 2 * 2 = 0.5.
    if (m_fTimePlay > m_fLength / m_rate) return 1;
    // A clip of no length has nothing to show a ratio of before it starts.
    if (m_fLength <= 0) return 0;
    return m_fTimePlay / m_fLength * m_rate;
}

void UnitAnimation::setCrossMode(const std::string& value) {
    // Any other text selects the direct mode; the crossMode string is not touched.
    isCrossMode = value == CM_CROSSFABE;
    if (m_strNames == "idle") isCrossMode = true;
}

std::shared_ptr<CClipEvent> UnitAnimation::getClipEvent(const std::string& name) const {
    for (const auto& e : m_lstClipEvent) {
        if (e->m_strName == name) return e;
    }
    return nullptr;
}

void UnitAnimation::addClipEvent(const std::string& name, const std::string& eventID, float trigger,
                                 const std::string& params) {
    auto ev = std::make_shared<CClipEvent>(name, eventID, trigger);
    if (!params.empty()) {
        ev->m_hasParamSet = true;
        size_t start = 0;
        while (start <= params.size()) {
            size_t end = params.find(';', start);
            if (end == std::string::npos) end = params.size();
            // "a;;b" gives "a" and "b"; ";" alone gives an empty set that still counts as having
            // parameters.
            if (end > start) ev->m_strParamSet.push_back(params.substr(start, end - start));
            start = end + 1;
        }
    }
    bool replaced = false;
    // Events without parameters are always appended, even when the id repeats.
    if (ev->m_hasParamSet) {
        for (auto& e : m_lstClipEvent) {
            if (e->m_strEventID == eventID && e->m_hasParamSet && e->m_strParamSet == ev->m_strParamSet) {
                e = ev;
                replaced = true;
                break;
            }
        }
    }
    if (!replaced) m_lstClipEvent.push_back(std::move(ev));
    // Refills the passes left, also when the clip is in the middle of its loops.
    setLoopTime();
}

void UnitAnimation::removeClipEvent(const std::string& name) {
    // Removes every event of that name, while getClipEvent finds the first.
    std::erase_if(m_lstClipEvent, [&](const std::shared_ptr<CClipEvent>& e) { return e->m_strName == name; });
}

bool UnitAnimation::PassComplete() const {
    return m_fTimePlay > m_fLength / m_rate || m_fTimePlay / m_fLength * m_rate >= 1;
}

void UnitAnimation::update() {
    // The frame that finds the pass complete adds no time and calls no events.
    if (PassComplete()) {
        if (loopTime > 0) {
            m_fTimePlay = 0;
            // With loopTime 3 the count goes 2, 1, 0, so the clip is over after the third pass.
            m_loopTime -= 1;
            if (m_loopTime > 0) return;
        } else if (wrapMode == kWrapLoop) {
            m_fTimePlay = 0;
            reset();
            return;
        }
        m_bIsOver = true;
        m_loopTime = static_cast<float>(loopTime);
        return;
    }
    m_fTimePlay += engine::Time::GetDeltaTime();
    // Events may add or remove events of this clip from the script side
    // later, never during this call: the queue delivers them late.
    for (const auto& e : m_lstClipEvent) {
        // The trigger is compared with elapsed seconds, not with the ratio, and stays reached on
        // each later frame of the pass.
        if (e->m_fRateTrigger <= m_fTimePlay) e->CallEvent(m_uid);
    }
}

void UnitAnimation::reset() {
    m_bIsOver = false;
    m_fTimePlay = 0;
    for (const auto& e : m_lstClipEvent) e->reset();
}
