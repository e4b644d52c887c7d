#pragma once
// The play state of one animation clip of an avatar: elapsed time, rate,
// passes, wrap mode, how it starts, and its clip events. The avatar's
// animation part starts it and calls update once per frame while it plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/world/CClipEvent.h"

class UnitAnimation {
public:
    // Engine wrap mode that repeats the clip without end.
    static constexpr int kWrapLoop = 2;

    UnitAnimation(std::string name, float length, uint32_t uid);

    std::string m_strNames;
    std::string CM_DIRECT = "DIRECT";
    std::string CM_CROSSFABE = "CROSSFABE";
    std::string crossMode = "DIRECT";  // for the scripts; playing reads isCrossMode
    float m_fLength = 0;
    float m_fTimePlay = 0;
    int wrapMode = 0;
    bool isCrossMode = false;
    float m_FadeFactor = 0.1f;
    int32_t loopTime = 0;
    uint32_t m_uid = 0;
    std::vector<std::shared_ptr<CClipEvent>> m_lstClipEvent;
    bool m_bIsOver = false;
    float m_loopTime = 0;
    float m_rate = 1;

    const std::string& getName() const { return m_strNames; }
    void setName(const std::string& name) { m_strNames = name; }
    float animationRatio() const;
    bool IsPlaying() const { return !m_bIsOver; }
    bool IsOver() const { return m_bIsOver; }
    const std::string& getCrossMode() const { return isCrossMode ? CM_CROSSFABE : CM_DIRECT; }
    // "idle" always cross-fades once a mode has been written.
    void setCrossMode(const std::string& value);
    void setClipLength(float seconds) { m_fLength = seconds; }
    void setLoopTime() { m_loopTime = static_cast<float>(loopTime); }

    std::shared_ptr<CClipEvent> getClipEvent(const std::string& name) const;
    // Replaces the first event of the same id and the same parameters, else
    // appends; the parameter text splits on ';' (empty entries dropped).
    void addClipEvent(const std::string& name, const std::string& eventID, float trigger, const std::string& params);
    void removeClipEvent(const std::string& name);
    void ClearClipEvent() { m_lstClipEvent.clear(); }
    void clearClipEvent() { m_lstClipEvent.clear(); }

    // One frame of play.
    void update();
    void reset();

private:
    bool PassComplete() const;
};
