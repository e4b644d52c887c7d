/*
 * Ties the connection monitor to a game object and to the Lua scripts. getInstance creates the
 * component on demand and routes the packages it receives through onHandlePack to one Lua
 * function, while SendAttack and SendMove fill a message body before sending it. A released
 * monitor can go on delivering its remaining entries while a newer one is the instance. GetHtml
 * stands apart: it fetches a page in a coroutine and answers through a Lua callback.
 */
#include "system/net/CNetMonitor.h"

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "script/Value.h"
#include "system/core/scene/CCamera.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/LuaFunctions.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CertHandler.h"

#include <utility>

engine::Ref<CNetMonitor> CNetMonitor::g_instance;

engine::Ref<CNetMonitor> CNetMonitor::getInstance() {
    // An instance whose game object is gone no longer counts, and a fresh component replaces it.
    if (g_instance && g_instance->GetGameObject()) return g_instance;
    engine::Ref<engine::GameObject> host(CCamera::GetMainCameraObject());
    if (!host) {
        // No first scene (tools, tests): the monitor still needs a home that
        // survives scene loads.
        host = engine::GameObject::Create("CNetMonitor");
        engine::GameObject::DontDestroyOnLoad(host);
    }
    g_instance = host->AddComponent<CNetMonitor>();
    g_instance->onInit();
    // The handler captures this very monitor rather than looking up g_instance, so entries drained
    // after a release still go through the monitor that received them.
    CNetMonitor* self = g_instance.get();
    g_instance->onReceivePack = [self](int32_t key, const std::shared_ptr<CDataPackage>& package) {
        self->onHandlePack(key, package);
    };
    return g_instance;
}

void CNetMonitor::Release() {
    CNet::CConnectionMonitor::Release();
    m_released = true;
    // A newer monitor may already be the instance, and releasing an old one must not clear it.
    if (g_instance.raw() == this) g_instance.reset();
}

// After a release this monitor keeps updating until its own entries are gone, then passes each
// update on to the current instance. The comparison with this prevents endless recursion.
void CNetMonitor::onUpdate() {
    if (m_released && PendingEntries() == 0) {
        if (g_instance && g_instance.get() != this) g_instance->onUpdate();
        return;
    }
    CNet::CConnectionMonitor::onUpdate();
}

void CNetMonitor::SendAttack(int32_t id, const std::shared_ptr<CByteBuffer>& body, const std::optional<std::string>& ip,
                             int32_t port, uint8_t type, uint32_t target, uint32_t skill, uint16_t angle, uint16_t x,
                             uint16_t y, uint16_t z, uint32_t actorId) {
    if (!body) return;
    // The order of these writes is the layout of the message. Going by the parameter types the
    // fields add 21 bytes: 1 + 4 + 4 + four times 2 + 4. The ip and port pick the connection and
    // are not written.
    body->WriteByte(type);
    body->WriteUInt(target);
    body->WriteUInt(skill);
    body->WriteUShort(angle);
    body->WriteUShort(x);
    body->WriteUShort(y);
    body->WriteUShort(z);
    body->WriteUInt(actorId);
    SendMessage(id, body, ip, port);
}

void CNetMonitor::SendMove(int32_t id, const std::shared_ptr<CByteBuffer>& body, const std::optional<std::string>& ip,
                           int32_t port, uint8_t moveType, uint16_t x, uint16_t y, uint16_t z, uint32_t actorId) {
    if (!body) return;
    // By the same count a move adds 11 bytes: 1 + three times 2 + 4.
    body->WriteByte(moveType);
    body->WriteUShort(x);
    body->WriteUShort(y);
    body->WriteUShort(z);
    body->WriteUInt(actorId);
    SendMessage(id, body, ip, port);
}

void CNetMonitor::onHandlePack(int32_t key, const std::shared_ptr<CDataPackage>& package) {
    CLuaManager* lua = CLuaManager::getInstance();
    if (!lua) return;
    lua->callFunction(LuaFunctions::HandleSocketData, {script::Value(key), script::Value::From(package)});
}

void CNetMonitor::GetHtml(const std::string& eventId, const std::string& url, int32_t tries) {
    // tries counts all attempts, the first included; below 1 no request is made and the callback
    // is not called.
    if (tries < 1) return;
    StartTask(HtmlTask(eventId, url, tries));
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references to the caller's strings could dangle after the first co_await.
engine::Task CNetMonitor::HtmlTask(std::string eventId, std::string url, int32_t tries) {
    for (int32_t attempt = 1;; ++attempt) {
        auto request = engine::WebRequest::Get(url);
        request->SetTimeout(HTML_TIMEOUT_SECONDS);
        request->SetCertificateHook(std::make_shared<CertHandler>());
        request->Send();
        co_await request;
        // An HTTP error status is an answer too; only a request that brought
        // back nothing usable is retried.
        if (request->IsSuccess() || request->IsHttpError()) {
            // Looked up after the wait rather than before, since the manager may have changed or
            // gone in the meantime.
            if (CLuaManager* lua = CLuaManager::getInstance())
                lua->callLuaFunc(eventId, script::Value(request->GetText()));
            co_return;
        }
        CNet::CNetLog::Error("SendHttp Error:" + request->GetError());
        // With tries at 3, failures 1 and 2 are each followed by the retry pause, and failure 3
        // reports NOT_FOUND_404 at once.
        if (attempt >= tries) {
            if (CLuaManager* lua = CLuaManager::getInstance())
                lua->callLuaFunc(eventId, script::Value("NOT_FOUND_404"));
            co_return;
        }
        co_await engine::Seconds{HTML_RETRY_SECONDS};
    }
}
