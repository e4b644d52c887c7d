#include "system/net/CNetMonitor.h"

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "system/net/CertHandler.h"
#include "system/net/CNet/CNetLog.h"

#include <utility>

engine::Ref<CNetMonitor> CNetMonitor::g_instance;

engine::Ref<CNetMonitor> CNetMonitor::getInstance() {
    if (g_instance) return g_instance;
    engine::Ref<engine::GameObject> host = engine::GameObject::Find("Main Camera");
    if (!host) {
        // No first scene (tools, tests): the monitor still needs a home that
        // survives scene loads.
        host = engine::GameObject::Create("CNetMonitor");
        engine::GameObject::DontDestroyOnLoad(host);
    }
    g_instance = host->AddComponent<CNetMonitor>();
    g_instance->onInit();
    CNetMonitor* self = g_instance.get();
    g_instance->onReceivePack = [self](int32_t key, const std::shared_ptr<CDataPackage>& package) {
        self->onHandlePack(key, package);
    };
    return g_instance;
}

void CNetMonitor::Release() {
    CNet::CNetMonitor::Release();
    m_released = true;
    if (g_instance.raw() == this) g_instance.reset();
}

void CNetMonitor::onUpdate() {
    if (m_released && PendingEntries() == 0) {
        if (g_instance && g_instance.get() != this) g_instance->onUpdate();
        return;
    }
    CNet::CNetMonitor::onUpdate();
}

void CNetMonitor::SendAttack(int32_t id, const std::shared_ptr<CByteBuffer>& body,
                             const std::optional<std::string>& ip, int32_t port, uint8_t type, uint32_t target,
                             uint32_t skill, uint16_t angle, uint16_t x, uint16_t y, uint16_t z, uint32_t actorId) {
    if (!body) return;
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
    body->WriteByte(moveType);
    body->WriteUShort(x);
    body->WriteUShort(y);
    body->WriteUShort(z);
    body->WriteUInt(actorId);
    SendMessage(id, body, ip, port);
}
