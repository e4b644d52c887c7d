/*
 * Keeps the process's installed bridge as a plain pointer, so whoever installs one still owns it
 * and must keep it alive while it is in use.
 */
#include "host/NativeBridge.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "host/RecordingNativeBridge.h"

namespace host {

namespace {
NativeBridge* g_installed = nullptr;
}  // namespace

NativeBridge& NativeBridge::Get() {
    if (g_installed) return *g_installed;
    return RecordingNativeBridge::Default();
}

NativeBridge* NativeBridge::Install(NativeBridge* bridge) {
    NativeBridge* before = g_installed;
    g_installed = bridge;
    return before;
}

void NativeBridge::SendMessage(const std::string& object, const std::string& method, const std::string& text) {
    // The strings are captured by value because the task outlives this call. The object is looked
    // up on delivery; if there is none by then, the message is dropped.
    engine::Engine::Instance().PostToMainThread([object, method, text] {
        if (engine::Ref<engine::GameObject> go = engine::GameObject::Find(object)) go->SendMessage(method, text);
    });
}

}  // namespace host
