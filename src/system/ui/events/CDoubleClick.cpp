/*
 * Tells single from double clicks by the time since the previous click and reports them to the Lua
 * HandleEvent function. ReceiveMessage delays the single click in a task, mPendingSingle, and a
 * second click in time stops that task before sending the double click. Both kinds go out through
 * CallHandleEvent.
 */
#include "system/ui/events/CDoubleClick.h"

#include <memory>

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/LuaFunctions.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/input/UIMessage.h"

void CDoubleClick::DeclareFields(engine::Fields<CDoubleClick>& f) {
    f.Field("interval", &CDoubleClick::interval)
        .Field("eventID", &CDoubleClick::eventID)
        .Field("targetKey", &CDoubleClick::targetKey)
        .Field("eventIDSingle", &CDoubleClick::eventIDSingle)
        .Field("targetKeySingle", &CDoubleClick::targetKeySingle)
        .Field("isTriggerSingle", &CDoubleClick::isTriggerSingle);
}

namespace {
engine::Task SingleClickAfter(CDoubleClick* self, float seconds) {
    co_await engine::Seconds{seconds};
    self->SingleClick();
}
}  // namespace

bool CDoubleClick::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    mIsCancelSingle = false;
    const double t = engine::Time::GetTimeAsDouble();
    engine::Ref<engine::GameObject> go(GetGameObject());
    // With interval 0.2, clicks at 1.0, 1.15 and 1.3 give two double clicks, since the time of the
    // second click is stored as well and the third is measured from it.
    if (t - mLastClickTime <= interval) {
        mIsCancelSingle = true;
        mPendingSingle.Stop();
        if (!eventID.empty()) CallHandleEvent(eventID, targetKey);
        // The script handler may have destroyed this component, so its state is checked before the
        // callback is used and again after it.
        if (IsDestroyed()) return true;
        if (onDoubleClick) onDoubleClick(go.get());
        if (IsDestroyed()) return true;
    }
    mLastClickTime = t;
    // The wait is longer than the interval, 0.22 seconds for 0.2, so a second click at the very
    // end of the window still finds the task waiting and can stop it.
    if (!mIsCancelSingle) mPendingSingle = StartTask(SingleClickAfter(this, interval * 1.1f));
    return true;
}

void CDoubleClick::SingleClick() {
    if (!eventIDSingle.empty()) CallHandleEvent(eventIDSingle, targetKeySingle);
}

void CDoubleClick::CallHandleEvent(const std::string& id, const std::string& key) {
    CLuaManager* lua = CLuaManager::getInstance();
    if (!lua) return;
    lua->callFunction(LuaFunctions::HandleEvent,
                      {script::Value(id), script::Value::From(CMonUIManager::TEventData{
                                              engine::Ref<engine::Object>(GetGameObject()), key, std::nullopt})});
}

void CDoubleClick::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The callback is not among the declared fields, so it is copied by hand.
    onDoubleClick = static_cast<const CDoubleClick&>(source).onDoubleClick;
}
