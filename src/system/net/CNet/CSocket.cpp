/*
 * Carries one non-blocking TCP connection from connect to close. ConnectSocket leaves the state
 * OPENED, WAITING or CLOSED, and later polls through IsConnected or IsTimeOut settle a WAITING
 * one. Received bytes go from m_recvBuffer through the cutter into pooled packages and on to the
 * shared queues under m_id; outgoing frames wait in m_writeBuffers until BeginSendData has written
 * them whole. State changes travel through the same queues as frames, so their order of raising is
 * kept. The lock is recursive because these steps nest, as when IsConnected calls CloseAll, which
 * calls SendState.
 */
#include "system/net/CNet/CSocket.h"

#include "system/net/CByteBufferPool.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CNet/CNetUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace CNet {
namespace {

// Ids start at 1 and are handed out atomically, so two sockets never share backlog records or
// discard each other's entries.
std::atomic<uint64_t> g_nextId{1};
std::atomic<size_t> g_defaultRecvCap{CSocket::DEFAULT_RECV_CAP};

// MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, and MSG_DONTWAIT keeps the send
// from blocking whatever the descriptor's own flags are.
constexpr int kSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;
// One receive takes at most this share of the cap (see RecvCap).
constexpr size_t kReadShare = 8;

// Returns the ready events without waiting, or 0 for no descriptor, nothing ready or a failed
// poll. The kernel reports POLLERR and POLLHUP even when they were not asked for, which
// IsConnected and PollRead rely on.
short PollNow(int fd, short events) {
    if (fd < 0) return 0;
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 ? p.revents : 0;
}

}  // namespace

// A failed socket() does not throw: its errno is kept for ConnectSocket to report. The receive
// buffer is left uninitialised to spare clearing 16 MiB, so only the bytes a recv has just filled
// may be read from it.
CSocket::CSocket(int addressFamily, std::shared_ptr<CRecvQueues> queues)
    : m_id(g_nextId.fetch_add(1)),
      m_family(addressFamily),
      m_queues(std::move(queues)),
      m_recvCap(g_defaultRecvCap.load()),
      m_recvBuffer(std::make_unique_for_overwrite<uint8_t[]>(RECV_BUFF_SIZE)) {
    m_fd = ::socket(addressFamily, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_fd < 0) m_socketErr = errno;
}

CSocket::~CSocket() {
    CloseHandle();
    m_queues->Forget(m_id);
}

// Hands back the former default so a caller can restore it later. A request for 100 bytes is
// stored as 1024.
size_t CSocket::SetDefaultRecvCap(size_t bytes) { return g_defaultRecvCap.exchange(std::max(bytes, MIN_RECV_CAP)); }

size_t CSocket::DefaultRecvCap() { return g_defaultRecvCap.load(); }

void CSocket::SetRecvCap(size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_recvCap = std::max(bytes, MIN_RECV_CAP);
}

void CSocket::CloseHandle() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fd >= 0) {
        ::close(m_fd);
        // The kernel may reuse a closed descriptor number, so it is forgotten at once; a second
        // call then cannot close some other file. The state and m_closedAll stay as they are, so
        // CloseAll can still run its course afterwards.
        m_fd = -1;
    }
    m_connected.store(false);
}

// The limit itself is still in time: with a limit of 5000, an elapsed 5000 passes and 5001 has
// timed out.
bool CSocket::TimedOut() const { return CNetUtil::getMs() - m_lastExecTime > m_connectTimeout; }

// Leaves the handle open; CloseHandle or the destructor closes it later. State and message are set
// before the entry is queued, so a reader of the entry finds them in place.
void CSocket::FailConnect(int32_t code, const std::string& message) {
    CNetLog::Info("CSocket SocketException ErrorCode : " + std::to_string(code));
    SetState(CLOSED);
    m_errmsg = message;
    SendState(ING, CONNECT_STATE::CON_FAIL);
}

bool CSocket::ConnectSocket(const std::optional<std::string>& ip, int32_t port, int32_t timeoutSeconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A socket object serves one connect attempt. The refusal raises CON_FAIL but leaves the state
    // alone, so a live connection is not disturbed.
    if (GetState() != INVALID) {
        m_errmsg = "the socket has used";
        SendState(ING, CONNECT_STATE::CON_FAIL);
        return false;
    }
    // Widened before multiplying: 2147484 seconds is 2147484000 ms, just beyond what 32 bits hold.
    m_connectTimeout = int64_t(timeoutSeconds) * 1000;
    m_lastExecTime = CNetUtil::getMs();
    if (!ip || ip->empty()) return false;

    if (m_fd < 0) {
        auto e = CSocketError::FromErrno(m_socketErr);
        FailConnect(e.code, e.message);
        return false;
    }
    // Non-blocking mode makes connect return at once, usually with EINPROGRESS, and IsConnected
    // picks up the result later.
    int flags = ::fcntl(m_fd, F_GETFL, 0);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    // Without TCP_NODELAY the kernel could hold back small frames to merge them with later ones.
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // The socket already exists with a fixed family, so only addresses of that family are of use.
    // The port is passed as decimal text, and AI_NUMERICSERV skips any lookup of service names.
    addrinfo hints{};
    hints.ai_family = m_family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int gai = ::getaddrinfo(ip->c_str(), service.c_str(), &hints, &found);
    if (gai != 0 || !found) {
        auto e = CSocketError::FromResolver(gai, errno);
        FailConnect(e.code, e.message);
        return false;
    }
    int r = ::connect(m_fd, found->ai_addr, found->ai_addrlen);
    // Saved before freeaddrinfo, which may change errno.
    int err = errno;
    ::freeaddrinfo(found);
    if (r == 0) {
        SetState(OPENED);
        m_everOpened = true;
        m_connected.store(true);
    } else {
        auto e = CSocketError::FromErrno(err);
        // These are the mapped codes, not errno values: EINPROGRESS becomes 10036 and goes on to
        // WAITING, while ECONNREFUSED becomes 10061 and fails here.
        if (e.code != CSocketError::WOULD_BLOCK && e.code != CSocketError::IN_PROGRESS) {
            FailConnect(e.code, e.message);
            return false;
        }
        CNetLog::Info("CSocket SocketException ErrorCode : " + std::to_string(e.code));
        SetState(WAITING);
    }
    // Also raised while the connect is still WAITING, so a CON_TIMEOUT or LOSE entry can follow
    // it.
    SendState(ING, CONNECT_STATE::CON_SUCC);
    return true;
}

// Raises CON_TIMEOUT but neither closes the handle nor marks the connection closed, so a later
// CloseAll still does its work. IsConnected treats the same time-out differently: it closes
// everything and raises LOSE.
bool CSocket::IsTimeOut() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (GetState() != WAITING || !TimedOut()) return false;
    SetState(CLOSED);
    m_errmsg = "Connect TimeOut";
    SendState(ING, CONNECT_STATE::CON_TIMEOUT);
    return true;
}

SOCKET_STATE CSocket::IsConnected() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (GetState() != WAITING) return GetState();
    // A pending connect becomes writable when it ends, in failure as well as success. That is why
    // SO_ERROR is read and the error branch is tested before POLLOUT is taken as success.
    short ev = PollNow(m_fd, POLLOUT);
    int soErr = 0;
    socklen_t len = sizeof soErr;
    if (m_fd >= 0) ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
    if ((ev & (POLLERR | POLLHUP)) || soErr != 0) {
        CloseAll(true);
        // Set after CloseAll, which writes its own "Connection Closed" text.
        m_errmsg = "Connect Failed";
    } else if (ev & POLLOUT) {
        SetState(OPENED);
        m_everOpened = true;
        m_connected.store(true);
    } else if (TimedOut()) {
        CloseAll(true);
        m_errmsg = "Connect TimeOut";
    }
    return GetState();
}

bool CSocket::PauseAt(size_t held) {
    m_recvPaused.store(true);
    CNetLog::Warning("CNetMonitor receive paused: " + std::to_string(held) + " bytes undelivered, cap " +
                     std::to_string(m_recvCap) + ", " + addressConnect + " " + std::to_string(port));
    return true;
}

size_t CSocket::UncutBytes() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_cutter.Uncut();
}

CSocket::ReceiveOutcome CSocket::BeginReceiveBuffer() {
    using Kind = ReceiveOutcome::Kind;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fd < 0) return {Kind::Closed};
    size_t backlog = m_queues->Backlog(m_id);
    // Uncut bytes count too, since they are memory already received that the scripts have yet to
    // get.
    const size_t held = backlog + m_cutter.Uncut();
    if (m_recvPaused.load()) {
        // Resuming at half the cap, not just below it, keeps the pause from toggling on every
        // pass. With the default 8 MiB cap, reading stops at 8388608 bytes held and starts again
        // at 4194304.
        if (held > m_recvCap / 2) return {Kind::Paused};
        m_recvPaused.store(false);
        CNetLog::Warning("CNetMonitor receive resumed: " + std::to_string(held) + " bytes undelivered, cap " +
                         std::to_string(m_recvCap) + ", " + addressConnect + " " + std::to_string(port));
    } else if (held >= m_recvCap) {
        PauseAt(held);
        return {Kind::Paused};
    }
    CFrameCutter::Status status = CFrameCutter::Status::Ok;
    // Returns an outcome only when the receive must end there; otherwise the cutter's result is
    // left in status for the code below.
    auto cut = [&](std::span<const uint8_t> bytes) -> std::optional<ReceiveOutcome> {
        try {
            status = CutFrames(bytes, backlog, m_recvCap);
        } catch (const std::exception& e) {
            // A fault leaves m_connected set, unlike a refused length, because the stream can
            // still be followed.
            return ReceiveOutcome{Kind::Fault, recvlen, {}, e.what()};
        }
        if (status == CFrameCutter::Status::TooLarge) {
            // The cutter has logged the refused length; the stream cannot be
            // followed past it.
            m_connected.store(false);
            return ReceiveOutcome{Kind::Refused, recvlen};
        }
        return std::nullopt;
    };
    // What an earlier receive left uncut goes first; nothing new is read
    // until it is all queued, so a close of the peer seen by the read
    // comes after every frame it sent.
    if (m_cutter.Uncut() > 0) {
        // Nothing has been received in this call yet, so a failure while cutting old bytes must
        // not report the count of an earlier receive.
        recvlen = 0;
        if (auto failed = cut({})) return *failed;
        if (status == CFrameCutter::Status::Stopped) return {Kind::Received, 0};
        // Read again because the cut has just queued entries, and the main thread may have taken
        // some meanwhile.
        backlog = m_queues->Backlog(m_id);
        // At or above the cap the subtraction below would give 0 or wrap round, and a recv of zero
        // length returns 0, which would pass for a close by the peer.
        if (backlog >= m_recvCap) return {Kind::Received, 0};
    }
    // With an 8 MiB cap and 7.5 MiB of backlog, the eighth allows 1 MiB but only 0.5 MiB is left,
    // so at most 524288 bytes are read. The smallest cap, 1024, still allows up to 128.
    const size_t room = std::min({static_cast<size_t>(RECV_BUFF_SIZE), m_recvCap / kReadShare, m_recvCap - backlog});
    ssize_t n;
    do {
        n = ::recv(m_fd, m_recvBuffer.get(), room, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        int err = errno;
        recvlen = 0;
        if (err == EAGAIN || err == EWOULDBLOCK) return {Kind::Nothing};
        m_connected.store(false);
        return {Kind::SocketError, 0, CSocketError::FromErrno(err)};
    }
    recvlen = static_cast<int32_t>(n);
    if (n == 0) return {Kind::Closed};
    // A cut that stops at the cap still counts as Received; the bytes left over are cut first by
    // the next call.
    if (auto failed = cut(std::span<const uint8_t>(m_recvBuffer.get(), static_cast<size_t>(n)))) return *failed;
    return {Kind::Received, recvlen};
}

// Packages come from the pool a chunk at a time and entries go to the
// queues a batch at a time, so a read of many small frames takes each lock
// once per chunk, not once per frame. Entries keep their order; whatever
// happens, the frames cut so far are queued and the packages not used go
// back to the pool before this returns.
CFrameCutter::Status CSocket::CutFrames(std::span<const uint8_t> bytes, size_t backlog, size_t limit) {
    // Starting from an empty stock, a read of 1000 frames draws four chunks, leaves 24 packages to
    // give back, and appends its entries once at the end.
    constexpr size_t kPackageChunk = 256;
    constexpr size_t kEntryBatch = 1024;
    auto pool = CByteBufferPool::getInstance();
    struct Settle {
        CSocket& s;
        CByteBufferPool& pool;
        // A destructor does this so that it also happens when the pool or the cutter throws. It
        // leaves the stock and the batch empty, as the next call expects to find them.
        ~Settle() {
            s.m_queues->AppendAll(s.m_batch);
            pool.returnUnusedDps(s.m_stock, s.m_stockNext);
            s.m_stock.clear();
            s.m_stockNext = 0;
        }
    } settle{*this, *pool};
    return m_cutter.Feed(bytes, [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
        if (m_stockNext == m_stock.size()) {
            m_stock.clear();
            m_stockNext = 0;
            pool->popDps(kPackageChunk, m_stock);
        }
        // The index moves on before the package is filled, so if filling throws, the cleanup does
        // not count this slot among the unused ones.
        std::shared_ptr<CDataPackage> pkg = std::move(m_stock[m_stockNext++]);
        CMsgFrame::FillPackage(*pkg, h, body);
        const size_t held = CRecvQueues::Footprint(pkg->GetCapacity());
        // An entry's size field has 32 bits, so a larger footprint is clamped rather than cut to
        // its low bits.
        m_batch.push_back({MSG, std::move(pkg), m_id, uint32_t(std::min<size_t>(held, UINT32_MAX))});
        if (m_batch.size() >= kEntryBatch) m_queues->AppendAll(m_batch);
        backlog += held;
        // The frame that crosses the limit is kept. With a limit of 1000 and a backlog of 900, a
        // frame holding 400 is queued, the sum becomes 1300 and cutting stops.
        return backlog < limit;
    });
}

void CSocket::CutRest() {
    if (m_cutter.Uncut() == 0) return;
    // An exception must not escape, or CloseAll would end before closing the handle and raising
    // LOSE.
    try {
        CutFrames({}, 0, SIZE_MAX);
    } catch (const std::exception& e) {
        CNetLog::Error(std::string("CSocket CloseAll : ") + e.what());
    }
}

// True means no failure, not that the queue is empty. If 60 bytes of a 100-byte frame go out,
// m_headSent is 60 and the next send starts there with the remaining 40. An empty frame skips the
// send and goes straight back to the pool.
bool CSocket::BeginSendData() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    while (!m_writeBuffers.empty()) {
        if (m_fd < 0) return false;
        auto& head = m_writeBuffers.front();
        auto bytes = head->View();
        if (m_headSent < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + m_headSent, bytes.size() - m_headSent, kSendFlags);
            if (n < 0) {
                int err = errno;
                if (err == EINTR) continue;
                if (err == EAGAIN || err == EWOULDBLOCK) return true;  // the rest goes on the next pass
                m_connected.store(false);
                CNetLog::Error(std::string("CSocket error : ") + std::strerror(err));
                return false;
            }
            m_headSent += static_cast<size_t>(n);
            if (m_headSent < bytes.size()) continue;
        }
        // Taken out first because head refers to the slot that pop_front destroys. The offset
        // belongs to that frame alone; kept, it would skip the first bytes of the next one.
        auto done = std::move(head);
        m_writeBuffers.pop_front();
        m_headSent = 0;
        CByteBufferPool::getInstance()->pushByteBuffer(std::move(done));
    }
    return true;
}

void CSocket::SaveSendBuffer(std::shared_ptr<CByteBuffer> frame) {
    // BeginSendData dereferences the head unchecked, so a null frame must not enter the queue.
    if (!frame) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_writeBuffers.push_back(std::move(frame));
}

void CSocket::CloseAll(bool sendLost, Undelivered undelivered) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A flag of its own is needed because a failed or timed-out connect is already CLOSED while
    // its handle may still be open.
    if (m_closedAll) return;
    m_closedAll = true;
    if (m_fd >= 0 && ::shutdown(m_fd, SHUT_RDWR) == 0) {
        ClearSendBuffer();
        if (undelivered == Undelivered::Discard && m_everOpened) {
            ClearRecvMessage();
            m_cutter.Reset();
        }
    } else {
        // Without a handle shutdown was not called, so errno would be left over from something
        // else.
        int err = m_fd >= 0 ? errno : EBADF;
        CNetLog::Error(std::string("CSocket CloseAll : ") + std::strerror(err));
    }
    // The frames it sent before it went still reach the scripts.
    if (undelivered == Undelivered::Keep || !m_everOpened) CutRest();
    CloseHandle();
    SetState(CLOSED);
    // Comes last because discarding removes every entry with this id and would take LOSE too, and
    // because CutRest has to queue the remaining frames ahead of it.
    if (sendLost) {
        m_errmsg = "Connection Closed";
        SendState(LOSE, CONNECT_STATE::LOSE_DIS, address, port);
    }
}

// The lock in the inner block covers the two fields only; callers that already hold it keep it
// during the append, which fits the order of connection lock before queue lock.
void CSocket::SendState(CONNECT_TYPE key, CONNECT_STATE state, const std::optional<std::string>& ip, int32_t port) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_contype = key;
        m_constate = static_cast<uint16_t>(state);
    }
    auto pkg = CByteBufferPool::getInstance()->popDp();
    CMsgFrame::WriteStateBody(*pkg, state, ip, port);
    AddRecvMessage(key, std::move(pkg));
}

// The key is typed, so the unused key 0 cannot be queued.
void CSocket::AddRecvMessage(CONNECT_TYPE key, std::shared_ptr<CDataPackage> package) {
    m_queues->Append(key, std::move(package), m_id);
}

void CSocket::ClearSendBuffer() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto pool = CByteBufferPool::getInstance();
    for (auto& b : m_writeBuffers) pool->pushByteBuffer(std::move(b));
    m_writeBuffers.clear();
    m_headSent = 0;
}

void CSocket::ClearRecvMessage() { m_queues->DiscardFrom(m_id); }

bool CSocket::PollRead() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A hang-up or error counts as readable so that the following receive runs and learns the
    // cause.
    return PollNow(m_fd, POLLIN) & (POLLIN | POLLHUP | POLLERR);
}

bool CSocket::PollWrite() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return PollNow(m_fd, POLLOUT) & POLLOUT;
}

bool CSocket::Probe() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_fd < 0) return false;
    // An empty send on a TCP stream transmits nothing but lets the kernel report an error it
    // already knows of. Success therefore does not prove that the peer is still there.
    ssize_t r = ::send(m_fd, "", 0, kSendFlags);
    if (r >= 0 || errno == EAGAIN || errno == EWOULDBLOCK) return true;
    m_connected.store(false);
    return false;
}

size_t CSocket::SendQueueSize() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_writeBuffers.size();
}

std::string CSocket::GetErrMsg() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_errmsg;
}

}  // namespace CNet
