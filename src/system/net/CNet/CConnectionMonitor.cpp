/*
 * Connections are opened on the caller's thread, then join a list that a background loop copies on
 * each pass to receive, send and drop broken ones. Outgoing bodies become frames on a connection's
 * send queue and leave in a later pass, while received packages wait in the shared queues until
 * onUpdate gives them to the handler. onInit empties the list, so it has to come before
 * AddSocketConnect. Whoever takes a connection off the list under m_listLock closes it, so both
 * threads may ask for the same close.
 */
#include "system/net/CNet/CConnectionMonitor.h"

#include "engine/Application.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CNet/CSocketException.h"

#include <arpa/inet.h>
#include <charconv>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <typeinfo>
#include <utility>

namespace CNet {
namespace {

std::mutex& ResolverMutex() {
    static std::mutex m;
    return m;
}

// Touched only with ResolverMutex held. An empty function stands for SystemResolve.
CConnectionMonitor::Resolver& CurrentResolver() {
    static CConnectionMonitor::Resolver r;
    return r;
}

bool IsEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }

std::string Where(const CSocket* s) { return s ? s->addressConnect + " " + std::to_string(s->port) : std::string(); }

}  // namespace

CConnectionMonitor::CConnectionMonitor()
    : m_queues(std::make_shared<CRecvQueues>()), m_byteBufferHeart(std::make_shared<CByteBuffer>()) {}

CConnectionMonitor::~CConnectionMonitor() {
    StopHeartbeat();
    StopThread();
}

void CConnectionMonitor::OnDestroy() {
    // Nothing will read this monitor's queues any more: close quietly, and
    // make sure no thread outlives the component.
    StopHeartbeat();
    // With the network thread joined, no pass is still working on the sockets closed below.
    StopThread();
    std::vector<std::shared_ptr<CSocket>> sockets;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        sockets.swap(m_lstSockets);
    }
    for (auto& s : sockets) s->CloseAll(false);
}

void CConnectionMonitor::onInit() {
    // Assigning to a std::thread that is still joinable ends the process, so the old one is joined
    // first.
    StopThread();
    onStart();
}

void CConnectionMonitor::onStart() {
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_lstSockets.clear();
    }
    // Set before the thread exists: the loop checks the flag after its first wait and would end at
    // once on false.
    m_bRunFlag.store(true);
    m_thread = std::thread([this] { NetDataOperationLoop(); });
}

void CConnectionMonitor::StopThread() {
    {
        // Changing the flag under the sleep lock keeps it from slipping in between the loop's
        // check and its wait, where the notify would be lost.
        std::lock_guard<std::mutex> lock(m_sleepLock);
        m_bRunFlag.store(false);
    }
    m_sleepCv.notify_all();
    // A second call finds nothing to join. The network thread itself is let through, because a
    // thread cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CConnectionMonitor::StopHeartbeat() {
    std::unique_ptr<CPeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> lock(m_heartLock);
        // The timer is taken out under the lock but stopped outside it, since Stop waits for a
        // tick that may be busy in SendMessage. Of two callers at once, only one gets the timer.
        timer = std::move(m_timerHeart);
    }
    if (timer) timer->Stop();
}

// ---------------------------------------------------------------- resolving

CConnectionMonitor::Resolver CConnectionMonitor::SetResolver(Resolver resolver) {
    std::lock_guard<std::mutex> lock(ResolverMutex());
    return std::exchange(CurrentResolver(), std::move(resolver));
}

std::vector<CConnectionMonitor::ResolvedAddress> CConnectionMonitor::SystemResolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Asking for one socket type avoids getting the same address back once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int gai = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (gai != 0) throw CSocketException(CSocketError::FromResolver(gai, errno));
    std::vector<ResolvedAddress> out;
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ai_family == AF_INET) {
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
        } else if (a->ai_family == AF_INET6) {
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        out.push_back({a->ai_family, text});
    }
    ::freeaddrinfo(found);
    return out;
}

// The result is the address, "&&" and the family. The first IPv4 address wins even when IPv6 ones
// come before it; otherwise the first IPv6 address is used. When the lookup fails or finds
// neither, the result is the host itself marked ipv4.
std::string CConnectionMonitor::CheckNetWorkVersion(const std::string& host) {
    const std::string fallback = host + "&&ipv4";
    std::string v6;
    try {
        Resolver resolver;
        {
            // The resolver is copied so that a slow lookup runs without the lock and does not hold
            // up SetResolver or other lookups.
            std::lock_guard<std::mutex> lock(ResolverMutex());
            resolver = CurrentResolver();
        }
        auto addresses = resolver ? resolver(host) : SystemResolve(host);
        for (const auto& a : addresses) {
            if (a.family == AF_INET) {
                CNetLog::Error("[ CheckNetWorkVersion found v4 and use ipv4] --- ip addr --- v4 = " + a.literal +
                               "&&ipv4");
                return a.literal + "&&ipv4";
            }
            if (a.family == AF_INET6 && v6.empty()) {
                v6 = a.literal + "&&ipv6";
                CNetLog::Error("[ CheckNetWorkVersion found v6] --- ip addr --- v6 = " + v6);
            }
        }
    } catch (const std::exception& e) {
        CNetLog::Error(std::string("[ socket network ] error , GetIPAddress error: ") + e.what());
    }
    CNetLog::Error("[ CheckNetWorkVersion result ] --- ip addr --- v4 = " + fallback + " v6 = " + v6);
    if (!v6.empty()) {
        CNetLog::Error("[ CheckNetWorkVersion result ] use ipv6 = " + v6);
        return v6;
    }
    CNetLog::Error("[ CheckNetWorkVersion result ] use ipv4 = " + v6);
    return fallback;
}

std::string CConnectionMonitor::GetIPv6(const std::string& host, const std::string& port) {
    (void)port;  // part of the call's form; resolution needs only the host
    return CheckNetWorkVersion(host);
}

// ---------------------------------------------------------------- connections

bool CConnectionMonitor::AddSocketConnect(const std::optional<std::string>& host, int32_t port) {
    // A second connect to the same target is refused, whether the host is given as first requested
    // or as the address it was connected to.
    if (IsEmpty(host) || GetSocketByAddr(host, port)) return false;
    {
        // Stored before the attempt and kept if it fails, so the default target is the last one
        // tried.
        std::lock_guard<std::mutex> lock(m_listLock);
        m_strIp = *host;
        m_nPort = port;
    }
    std::string address = *host;
    int family = AF_INET;
    try {
        const std::string r = CheckNetWorkVersion(*host);
        const auto sep = r.find("&&");
        // For "x&&ipv6" the separator is at 1, so the part from 3 on is "ipv6" and the part before
        // is "x". An ipv4 result changes nothing here: the socket then gets the host as the caller
        // wrote it.
        if (sep != std::string::npos && r.substr(sep + 2) == "ipv6") {
            address = r.substr(0, sep);
            family = AF_INET6;
        }
        CNetLog::Error(std::string("[ socket network ] --- getIPType --- ") +
                       (family == AF_INET6 ? "InterNetworkV6" : "InterNetwork") + " ip = " + address);
    } catch (const std::exception& e) {
        CNetLog::Error(std::string("GetIPv6 error:") + e.what());
    }
    std::string target;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (!address.empty()) m_strIp = address;
        target = m_strIp;
    }

    // The lookup and the connect run without the list lock, so passes and sends on other
    // connections go on meanwhile. The socket is fully set up before it joins the list, where the
    // network thread can reach it.
    auto socket = std::make_shared<CSocket>(family, m_queues);
    socket->SetRecvCap(RecvCapSetting());
    socket->address = *host;
    socket->addressConnect = target;
    socket->port = port;
    if (!socket->ConnectSocket(target, port, CONNECT_TIMEOUT_SECONDS)) {
        CNetLog::Error("CNetMonitor ConnectSocket error : " + target + " " + std::to_string(port));
        // The socket never joined the list, so its handle is closed directly and no loss is
        // reported; the caller learns of it from the return value.
        socket->CloseHandle();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_listLock);
    m_lstSockets.push_back(std::move(socket));
    return true;
}

size_t CConnectionMonitor::RecvCapSetting() {
    GameData* data = GameData::getInstance();
    auto text = data->GetLocalValue(key_recv_cap);
    if (!text) text = data->GetSourceValue(key_recv_cap);
    uint64_t v = 0;
    if (text) {
        // The whole text must be a number above zero. "4096" gives 4096, while "4096k" stops
        // early, "0" is not positive and "-1" does not parse as unsigned; these, like an overflow,
        // warn and use the default. A bad local value does not fall back to the shipped one.
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (ec == std::errc() && end == text->data() + text->size() && v > 0) return static_cast<size_t>(v);
        CNetLog::Warning("CNetMonitor " + key_recv_cap + " is not a positive whole number: " + *text);
    }
    return CSocket::DefaultRecvCap();
}

// Takes the list lock, which is not recursive, so the caller must not hold it. The returned
// pointer keeps the socket alive even if it is taken off the list right after.
std::shared_ptr<CSocket> CConnectionMonitor::GetSocketByAddr(const std::optional<std::string>& ip, int32_t port) const {
    if (!ip) return nullptr;
    std::lock_guard<std::mutex> lock(m_listLock);
    for (const auto& s : m_lstSockets)
        if (s->port == port && (s->address == *ip || s->addressConnect == *ip)) return s;
    return nullptr;
}

size_t CConnectionMonitor::SocketCount() const {
    std::lock_guard<std::mutex> lock(m_listLock);
    return m_lstSockets.size();
}

std::string CConnectionMonitor::GetDefaultIp() const {
    std::lock_guard<std::mutex> lock(m_listLock);
    return m_strIp;
}

void CConnectionMonitor::SendMessage(int32_t id, const std::shared_ptr<CByteBuffer>& body,
                                     const std::optional<std::string>& ip, int32_t port) {
    std::optional<std::string> targetIp = ip;
    int32_t targetPort = port;
    // Either condition replaces both values: an empty ip with a real port still goes to the stored
    // port. An absent ip with a non-zero port is not the default target; it finds no socket, and
    // the message is dropped silently.
    if ((ip && ip->empty()) || port == 0) {
        std::lock_guard<std::mutex> lock(m_listLock);
        targetIp = m_strIp;
        targetPort = m_nPort;
    }
    // Looked up before the socket's lock is taken, because the list lock comes first in the lock
    // order.
    auto socket = GetSocketByAddr(targetIp, targetPort);
    if (!socket || !body) return;
    // Held over both building and queueing, so the main thread and the heartbeat cannot interleave
    // their frames on one connection.
    std::lock_guard<std::recursive_mutex> lock(socket->Lock());
    auto frame = CMsgFrame::BuildSendFrame(m_pac_idx, static_cast<uint32_t>(id), *body);
    if (frame) socket->SaveSendBuffer(std::move(frame));
}

bool CConnectionMonitor::CloseSocketByAddr(const std::optional<std::string>& ip, int32_t port) {
    // Port 0 does not select the default target here, unlike in SendMessage.
    if (!ip || port == 0) return false;
    auto socket = GetSocketByAddr(ip, port);
    if (!socket) return false;
    CloseSocket(socket, false);
    return true;
}

void CConnectionMonitor::CloseSocket(const std::shared_ptr<CSocket>& socket, bool sendLost,
                                     CSocket::Undelivered undelivered) {
    if (!socket) return;
    std::lock_guard<std::mutex> lock(m_listLock);
    for (auto it = m_lstSockets.begin(); it != m_lstSockets.end(); ++it) {
        // The search is by identity, not address. A socket already closed by someone else is no
        // longer found, so its loss is not reported twice.
        if (*it != socket) continue;
        m_lstSockets.erase(it);
        socket->CloseAll(sendLost, undelivered);
        return;
    }
}

void CConnectionMonitor::ClearSocketConnect() {
    std::lock_guard<std::mutex> lock(m_listLock);
    while (!m_lstSockets.empty()) {
        // This copy keeps the socket alive once the list has let go of it.
        auto socket = m_lstSockets.front();
        m_lstSockets.erase(m_lstSockets.begin());
        socket->CloseAll(true);
    }
}

bool CConnectionMonitor::IsSocketConnected(CSocket& socket) { return socket.Probe(); }

// ---------------------------------------------------------------- heartbeat

void CConnectionMonitor::EnableHeartBeatsTimer(bool enable) {
    // Enabling twice therefore leaves one timer, with its period counted anew.
    StopHeartbeat();
    if (!enable) return;
    auto timer = std::make_unique<CPeriodicTimer>(HEART_INTERVAL, [this] {
        // The empty ip and port 0 are resolved at each tick, so the heartbeat follows a new
        // connect without being restarted.
        SendMessage(static_cast<int32_t>(CMsgFrame::HEARTBEAT_ID), m_byteBufferHeart, std::string(), 0);
    });
    std::lock_guard<std::mutex> lock(m_heartLock);
    m_timerHeart = std::move(timer);
}

bool CConnectionMonitor::HeartBeatsOn() const {
    std::lock_guard<std::mutex> lock(m_heartLock);
    return m_timerHeart != nullptr;
}

// ---------------------------------------------------------------- delivery

void CConnectionMonitor::onUpdate() {
    // Nothing is delivered in such a frame; entries already queued stay there until the network is
    // reachable again.
    if (engine::Application::GetInternetReachability() == engine::NetworkReachability::NotReachable) {
        CNetLog::Error("ClearSocketConnect");
        ClearSocketConnect();
        return;
    }
    // With 25 entries in the read queue, three frames take 10, 10 and 5. Only the third leaves it
    // empty, so only then do the queues flip and newer entries become readable in the next frame.
    for (int i = 0; i < MAX_DELIVER_PER_FRAME; ++i) {
        CRecvQueues::Entry entry;
        if (!m_queues->TakeOne(entry)) break;
        // The empty entry is already off the queue. The frame ends here without a flip, and the
        // remaining entries wait for the next one.
        if (!entry.package) {
            CNetLog::Error("CNetMonitor 异常 网络包对象为空: " + std::to_string(entry.key) + " 时间：" + DB::NowText());
            return;
        }
        entry.package->Reset();
        // Without a handler the entry is used up and dropped.
        if (!onReceivePack) continue;
        try {
            onReceivePack(entry.key, entry.package);
        } catch (const std::exception& e) {
            // One failing receiver must not cost the rest of the frame's entries.
            CNetLog::Error(std::string("CNetMonitor onReceivePack: ") + e.what());
        }
    }
    m_queues->FlipWhenReadEmpty();
}

void CConnectionMonitor::Release() {
    // The heartbeat goes first, so no tick queues a frame while the connections are being closed.
    StopHeartbeat();
    ClearSocketConnect();
    StopThread();
}

// ---------------------------------------------------------------- network thread

void CConnectionMonitor::NetDataOperationLoop() {
    std::vector<std::shared_ptr<CSocket>> closeList;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_sleepLock);
            // Sleeps one pass interval unless StopThread wakes it; the check below then keeps a
            // further pass from starting.
            m_sleepCv.wait_for(lock, std::chrono::milliseconds(PASS_SLEEP_MS), [this] { return !m_bRunFlag.load(); });
        }
        if (!m_bRunFlag.load()) break;
        closeList.clear();
        RunPass(closeList);
        // Passes cut short by an error are counted too.
        m_passes.fetch_add(1);
    }
}

void CConnectionMonitor::RunPass(std::vector<std::shared_ptr<CSocket>>& closeList) {
    std::vector<std::shared_ptr<CSocket>> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        // Working on a copy leaves the list lock free during socket calls, and its pointers keep
        // each socket alive if another thread removes it meanwhile.
        snapshot = m_lstSockets;
    }
    std::shared_ptr<CSocket> current;
    std::optional<CSocket::ReceiveOutcome> failed;  // a receive that ends the pass
    try {
        for (const auto& s : snapshot) {
            current = s;
            // Held for this connection's step only and released before any close, since
            // CloseSocket takes the list lock.
            std::lock_guard<std::recursive_mutex> lock(s->Lock());
            switch (s->GetState()) {
                case CLOSED:
                    closeList.push_back(s);
                    break;
                case WAITING:
                    // Both must hold: a connect past its time limit is kept if the probe still
                    // succeeds.
                    if (s->IsTimeOut() && !IsSocketConnected(*s)) {
                        CNetLog::Error("CNetMonitor IsTimeOut del " + s->addressConnect + " " +
                                       std::to_string(s->port));
                        closeList.push_back(s);
                        break;
                    }
                    // This is only logged and the connection stays listed; giving up is left to
                    // the time-out above.
                    if (s->IsConnected() != OPENED && !IsSocketConnected(*s))
                        CNetLog::Error("CNetworkMonitor isConnected != OPENED");
                    break;
                case OPENED: {
                    if (!s->Connected() && !IsSocketConnected(*s)) {
                        CNetLog::Error("CNetMonitor not connected to the remote server");
                        closeList.push_back(s);
                        break;
                    }
                    // Bytes received earlier but not yet cut into packages count as work too.
                    // Waiting for PollRead alone would leave them until the peer sent more.
                    if (s->UncutBytes() > 0 || s->PollRead()) {
                        auto r = s->BeginReceiveBuffer();
                        using Kind = CSocket::ReceiveOutcome::Kind;
                        // The peer's orderly close or a refused frame finishes the
                        // connection even though a zero-byte send would still
                        // succeed on it.
                        if (r.kind == Kind::Closed || r.kind == Kind::Refused) {
                            CNetLog::Error("CNetMonitor close connection, can not recv tsize:0");
                            closeList.push_back(s);
                            break;
                        }
                        if (r.kind == Kind::SocketError || r.kind == Kind::Fault) {
                            // This break only leaves the switch; the check after it ends the loop,
                            // once the outcome is stored.
                            failed = std::move(r);
                            break;
                        }
                    }
                    if (s->PollWrite() && s->SendQueueSize() > 0) s->BeginSendData();
                    break;
                }
                case INVALID:
                    break;
            }
            if (failed) break;
        }
    } catch (const std::exception& e) {
        // The connection that threw is not closed, and those marked for closing are judged again
        // in the next pass.
        CNetLog::Error(e.what());
        CNetLog::Error(std::string("  at CConnectionMonitor pass (") + typeid(e).name() + ") on " +
                       Where(current.get()));
        return;
    }
    if (failed) {
        // Out here, with the connection's own lock released: a close takes
        // the list lock, which comes first. The rest of the pass, the close
        // list included, waits for the next one.
        if (failed->kind == CSocket::ReceiveOutcome::SocketError) {
            CNetLog::Error("CNetMonitor 异常 errcode: " + failed->error.name + " : " + failed->error.message);
            // Only a socket error closes the connection here. The other kind is logged, and the
            // connection stays listed for the next pass.
            CloseSocket(current, true, CSocket::Undelivered::Keep);
        } else {
            CNetLog::Error(failed->message);
            CNetLog::Error("  at CSocket::BeginReceiveBuffer on " + Where(current.get()));
        }
        return;
    }
    // Every close of the pass ends a connection the scripts did not close:
    // what it delivered so far is theirs.
    for (const auto& s : closeList) CloseSocket(s, true, CSocket::Undelivered::Keep);
}

}  // namespace CNet
