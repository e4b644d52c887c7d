#pragma once
// The connection singleton that the rest of the client and the scripts use.
// It lives as a component on the main camera's object, starts the network
// thread when it is created, hands every received entry to the scripts'
// global function "HandleSocketData" (key, package), writes the attack and
// move body layouts, and offers the scripts a plain HTTP GET whose text
// answer comes back as a script event. Main thread only.
//
// After Release the component stays on its object. The per-frame driver may
// still hold it: its onUpdate then delivers what it still holds and
// afterwards forwards to the current instance, so a new instance's messages
// keep reaching the scripts.

#include "engine/Object.h"
#include "system/net/CNet/CConnectionMonitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CNetMonitor : public CNet::CConnectionMonitor {
public:
    static constexpr int32_t HTML_TIMEOUT_SECONDS = 6;
    static constexpr float HTML_RETRY_SECONDS = 1.0f;

    // The singleton; none until getInstance creates it, none again after
    // Release and after the restart path clears it.
    static engine::Ref<CNetMonitor> g_instance;

    static engine::Ref<CNetMonitor> getInstance();

    void Release();
    void onUpdate();
    void onHandlePack(int32_t key, const std::shared_ptr<CDataPackage>& package);

    void SendAttack(int32_t id, const std::shared_ptr<CByteBuffer>& body, const std::optional<std::string>& ip,
                    int32_t port, uint8_t type, uint32_t target, uint32_t skill, uint16_t angle, uint16_t x, uint16_t y,
                    uint16_t z, uint32_t actorId);
    void SendMove(int32_t id, const std::shared_ptr<CByteBuffer>& body, const std::optional<std::string>& ip,
                  int32_t port, uint8_t moveType, uint16_t x, uint16_t y, uint16_t z, uint32_t actorId);

    // Queues the script event eventId with the answer's text (an HTTP error
    // status included); after tries failed attempts, 1 second apart, with
    // "NOT_FOUND_404". tries < 1 does nothing.
    void GetHtml(const std::string& eventId, const std::string& url, int32_t tries);

    bool IsReleased() const { return m_released; }

private:
    engine::Task HtmlTask(std::string eventId, std::string url, int32_t tries);

    bool m_released = false;
};
