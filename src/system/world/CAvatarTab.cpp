/*
 * Drag steps store their vertical direction in mDot, and the release turns the last stored value
 * into a tab call before clearing the state for the next press.
 */
#include "system/world/CAvatarTab.h"

#include "system/lua/CLuaManager.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/input/UIMessage.h"

bool CAvatarTab::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == toolkit::UIMessage::Drag) {
        const engine::Vector2* delta = std::get_if<engine::Vector2>(&arg);
        if (!delta) return false;
        // Normalizing makes the step's length irrelevant: (3, 4) gives 0.8 and leads to "1", while
        // (10, 1) gives about 0.1, inside the threshold, and leads to no tab call.
        mDot = delta->normalized().y;
        if (!mFlag) {
            mFlag = true;
            if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction(kOpFunction, {script::Value(true)});
        }
        return true;
    }
    if (name != toolkit::UIMessage::Press) return false;
    const bool* pressed = std::get_if<bool>(&arg);
    if (!pressed) return false;
    if (*pressed) return true;
    const char* key = mDot > kSwipeDot ? "1" : mDot < -kSwipeDot ? "2" : nullptr;
    if (key) {
        if (CLuaManager* lua = CLuaManager::getInstance())
            lua->callFunction(kTabFunction, {script::Value::From(CMonUIManager::TEventData{
                                                engine::Ref<engine::Object>(GetGameObject()), key, kViewName})});
    }
    mDot = 0;
    mFlag = false;
    return true;
}
