#pragma once
// Owns the client's TCP connections to the game server. It resolves and opens
// connections, frames outgoing bodies onto a connection's send queue, runs
// the network thread that drives every connection once per 25 ms pass
// (connect progress, receiving, sending, closing broken ones), hands what was
// received to the main thread through the two receive queues, and drives the
// heartbeat timer. The game-side CNetMonitor, the one the scripts know,
// derives from it; its log lines keep that name.
//
// Threads: the main thread (connect, send, close, release, per-frame
// delivery), the network thread (the pass) and the heartbeat timer thread
// (SendMessage). Locks, always in this order: the connection list, a
// connection's own lock, the receive queues' lock, the pool's lock. The
// network thread and the timer are stopped and joined before the monitor is
// destroyed, and Release waits for them too.

#include "engine/SwitchableComponent.h"
#include "system/net/CByteBuffer.h"
#include "system/net/CDataPackage.h"
#include "system/net/CNet/CPeriodicTimer.h"
#include "system/net/CNet/CRecvQueues.h"
#include "system/net/CNet/CSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace CNet {

class CConnectionMonitor : public engine::SwitchableComponent {
public:
    using ReceiveHandler = std::function<void(int32_t key, const std::shared_ptr<CDataPackage>& package)>;

    static constexpr int64_t HEART_INTERVAL = 10000;
    static constexpr int MAX_DELIVER_PER_FRAME = 10;
    static constexpr int PASS_SLEEP_MS = 25;
    static constexpr int32_t CONNECT_TIMEOUT_SECONDS = 5;
    // Settings key (local copy first, then the shipped one) of a new
    // connection's receive cap in bytes (CSocket::RecvCap); absent or not a
    // positive whole number: CSocket::DefaultRecvCap().
    static inline const std::string key_recv_cap = "net_recv_cap_bytes";
    // The cap a connection made now gets.
    static size_t RecvCapSetting();

    // One address the resolver found.
    struct ResolvedAddress {
        int family;           // AF_INET or AF_INET6
        std::string literal;  // numeric form
    };
    // Name resolution; throws CSocketException when the name cannot be
    // resolved. Replaceable so tests can answer with any mix of families.
    using Resolver = std::function<std::vector<ResolvedAddress>(const std::string& host)>;

    CConnectionMonitor();
    ~CConnectionMonitor() override;

    // Starts the network thread (stopping a running one first).
    void onInit();

    bool AddSocketConnect(const std::optional<std::string>& host, int32_t port);
    std::shared_ptr<CSocket> GetSocketByAddr(const std::optional<std::string>& ip, int32_t port) const;
    // An empty ip or port 0 selects the default target (the last connect).
    void SendMessage(int32_t id, const std::shared_ptr<CByteBuffer>& body, const std::optional<std::string>& ip,
                     int32_t port);
    bool CloseSocketByAddr(const std::optional<std::string>& ip, int32_t port);
    // The scripts' closes discard the connection's undelivered entries; the
    // network thread's closes (the peer closed or reset, a failed or timed
    // out connect) keep them, ahead of the LOSE entry.
    void CloseSocket(const std::shared_ptr<CSocket>& socket, bool sendLost,
                     CSocket::Undelivered undelivered = CSocket::Undelivered::Discard);
    void ClearSocketConnect();
    void EnableHeartBeatsTimer(bool enable);
    // Main thread, once per frame: at most ten entries to onReceivePack.
    void onUpdate();
    // Heartbeats off, every connection closed with a LOSE entry, the network
    // thread stopped and joined.
    void Release();
    // The probe: a zero-byte send succeeds or would block.
    bool IsSocketConnected(CSocket& socket);

    static std::string CheckNetWorkVersion(const std::string& host);
    static std::string GetIPv6(const std::string& host, const std::string& port);
    static Resolver SetResolver(Resolver resolver);  // empty: the system resolver
    static std::vector<ResolvedAddress> SystemResolve(const std::string& host);

    ReceiveHandler onReceivePack;

    // Inspection, for the game-side monitor and tests.
    size_t PendingEntries() const { return m_queues->Count(); }
    size_t SocketCount() const;
    bool IsThreadRunning() const { return m_bRunFlag.load(); }
    bool HeartBeatsOn() const;
    uint32_t NextSerial() const { return m_pac_idx.load(); }
    std::string GetDefaultIp() const;
    uint64_t PassCount() const { return m_passes.load(); }

protected:
    void OnDestroy() override;

private:
    void onStart();
    void NetDataOperationLoop();
    void RunPass(std::vector<std::shared_ptr<CSocket>>& closeList);
    void StopThread();
    void StopHeartbeat();

    mutable std::mutex m_listLock;  // m_lstSockets, m_strIp, m_nPort
    std::vector<std::shared_ptr<CSocket>> m_lstSockets;
    std::string m_strIp;
    int32_t m_nPort = 0;

    std::shared_ptr<CRecvQueues> m_queues;

    mutable std::mutex m_heartLock;
    std::unique_ptr<CPeriodicTimer> m_timerHeart;
    std::shared_ptr<CByteBuffer> m_byteBufferHeart;

    std::thread m_thread;
    std::atomic<bool> m_bRunFlag{false};
    std::mutex m_sleepLock;
    std::condition_variable m_sleepCv;
    std::atomic<uint64_t> m_passes{0};

    std::atomic<uint32_t> m_pac_idx{0};
};

}  // namespace CNet
