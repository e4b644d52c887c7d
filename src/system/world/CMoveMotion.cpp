#include "system/world/CMoveMotion.h"

#include "system/ui/input/CJoySystem.h"
#include "system/world/CAvatarManager.h"
#include "system/ui/input/COnClick.h"

void CMoveMotion::CheckComplete() {
    if (m_isMoveStop) return;
    CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
    if (me && me->moveMotion.get() == this) {
        COnClick* click = COnClick::getInstance();
        if (click && click->HasNextTarget()) return;
        CJoySystem* joy = CJoySystem::getInstance();
        if (joy && joy->HasNextTarget()) return;
    }
    m_isMoveStop = true;
    EVENT_ELEMENT done = std::move(m_callBack);
    script::Value param = std::move(callBackParam);
    m_callBack = nullptr;
    callBackParam = {};
    done(param);
}

void CMoveMotion::setMotionRun(engine::Vector3 pos, float dis, bool walk) {
    m_runTarget = pos;
    m_runDis = dis;
    m_runWalk = walk;
    ++runCount;
    StartMove();
}

void CMoveMotion::reset() {
    m_isMoveStop = true;
    m_callBack = nullptr;
    callBackParam = {};
}
