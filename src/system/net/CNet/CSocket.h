#pragma once
// One TCP connection to the game server. It connects without blocking and
// tracks the connect's progress and time-out, keeps a queue of framed
// outgoing messages and writes each one whole (a partial write resumes where
// it stopped), receives bytes and cuts them into frames, and reports
// connection-state changes and received frames as entries on the receive
// queues it shares with its monitor.
//
// Driven by the monitor's network thread; the main thread connects it, may
// close it, and (with the heartbeat timer thread) appends frames. The
// connection's own lock (Lock()) is held while a frame is appended, while the
// network thread works on the connection and while it is closed, so a close
// from the main thread never pulls the socket away under a receive or send.
// Sends never raise SIGPIPE.

#include "system/net/CByteBuffer.h"
#include "system/net/CDataPackage.h"
#include "system/net/CFrameCutter.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CRecvQueues.h"
#include "system/net/CNet/CSocketError.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace CNet {

enum SOCKET_STATE : int32_t {
    INVALID = 0,  // created, no connect yet
    WAITING = 1,  // connect under way
    OPENED = 2,   // connected
    CLOSED = -1,  // closed or failed
};

class CSocket {
public:
    // What one receive came to; the receive reports every failure here and
    // throws nothing.
    struct ReceiveOutcome {
        enum Kind {
            Received,     // bytes arrived; each complete frame is queued, a tail waits for more
            Nothing,      // nothing to read just now
            Paused,       // not read: the scripts are behind by the receive cap (see RecvCap)
            Closed,       // the peer closed its side: the connection is finished
            Refused,      // a body length above the cap: the stream cannot be followed
            SocketError,  // the receive failed (a reset, ...): see error
            Fault,        // a frame could not be queued (no package from the pool): see message;
                          // that frame is lost, the stream stays in step
        };
        Kind kind = Nothing;
        int32_t bytes = 0;    // received by this call
        CSocketError error;   // SocketError
        std::string message;  // Fault
    };

    static constexpr int32_t RECV_BUFF_SIZE = 16777216;

    // The receive cap: while the memory a connection's received frames not
    // yet delivered hold (its backlog: each entry's package, body buffer and
    // queue and pool slots, CRecvQueues::Footprint) reaches the cap, it reads
    // nothing, so the server's sends back up through TCP's flow control and
    // nothing received is dropped; it reads again once the scripts have taken
    // the backlog down to half the cap (so a steady flood pauses and resumes
    // now and then, not on every pass). Cutting a receive stops at the frame
    // that takes the backlog to the cap; the bytes after it are kept uncut
    // and cut, in order, before anything new is read. So the backlog stays
    // under the cap plus the one frame that reached it. One receive takes at
    // most an eighth of the cap and what is left below it, so the receive
    // buffer's used part and the bytes kept uncut stay small beside the cap.
    // The default applies to connections created later; the monitor sets a
    // connection's own cap from the settings at connect time.
    static constexpr size_t DEFAULT_RECV_CAP = size_t(8) << 20;
    static constexpr size_t MIN_RECV_CAP = 1024;
    // Returns the default before; values below MIN_RECV_CAP count as that.
    static size_t SetDefaultRecvCap(size_t bytes);
    static size_t DefaultRecvCap();

    // addressFamily: AF_INET or AF_INET6. The socket shares queues with its
    // monitor.
    CSocket(int addressFamily, std::shared_ptr<CRecvQueues> queues);
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Starts the connect; raises (ING, CON_SUCC) when it completes or is under
    // way, (ING, CON_FAIL) when it fails at once or the socket was used before.
    bool ConnectSocket(const std::optional<std::string>& ip, int32_t port, int32_t timeoutSeconds);
    // While WAITING: past the time-out, CLOSED with (ING, CON_TIMEOUT).
    bool IsTimeOut();
    // While WAITING: completes, fails (closed with LOSE) or times out.
    SOCKET_STATE IsConnected();
    // One receive and the cutting of frames into MSG entries.
    ReceiveOutcome BeginReceiveBuffer();
    // Writes queued frames; false after a send failure (the frames not yet
    // written stay queued).
    bool BeginSendData();
    void SaveSendBuffer(std::shared_ptr<CByteBuffer> frame);
    // What a close does with the connection's entries not yet delivered.
    enum class Undelivered {
        Discard,  // the scripts asked for the close: what is left is of no use to them
        Keep,     // the peer ended the connection: what it sent first still reaches the scripts
    };
    // Closes the connection and returns its queued frames to the pool; its
    // own undelivered entries go back to the pool too unless kept, and a
    // connection that never opened always keeps them (its connect progress
    // is all the scripts learn of it). With sendLost, raises LOSE after
    // them. A second call does nothing, so one connection raises LOSE at
    // most once.
    void CloseAll(bool sendLost, Undelivered undelivered = Undelivered::Discard);
    // Closes the handle only, raising nothing (a connect that failed at once).
    void CloseHandle();

    void SendState(CONNECT_TYPE key, CONNECT_STATE state, const std::optional<std::string>& ip = std::nullopt,
                   int32_t port = 0);
    void AddRecvMessage(CONNECT_TYPE key, std::shared_ptr<CDataPackage> package);
    void ClearSendBuffer();
    void ClearRecvMessage();

    // Socket checks of the network thread's pass; none of them waits.
    bool PollRead();  // data, or the peer hung up or the socket is in error
    bool PollWrite();
    // Zero-byte send: true when it succeeds or would block.
    bool Probe();
    // False once an operation on the socket failed.
    bool Connected() const { return m_connected.load(); }

    // Before the connection is listed.
    void SetRecvCap(size_t bytes);
    size_t RecvCap() const { return m_recvCap; }
    size_t Backlog() const { return m_queues->Backlog(m_id); }
    size_t PeakBacklog() const { return m_queues->PeakBacklog(m_id); }
    // Received bytes kept uncut since a receive reached the cap; the monitor
    // calls BeginReceiveBuffer for them even when the socket has nothing new.
    size_t UncutBytes() const;
    bool ReceivePaused() const { return m_recvPaused.load(); }

    SOCKET_STATE GetState() const { return m_state.load(); }
    std::recursive_mutex& Lock() const { return m_lock; }
    size_t SendQueueSize() const;
    uint64_t Id() const { return m_id; }
    int AddressFamily() const { return m_family; }
    std::string GetErrMsg() const;

    // Set before the connection is listed, read-only afterwards.
    std::string address;         // the host exactly as the connect call named it
    std::string addressConnect;  // what was connected to: the host, or an IPv6 literal
    int32_t port = 0;

private:
    void SetState(SOCKET_STATE s) { m_state.store(s); }
    bool TimedOut() const;
    void FailConnect(int32_t code, const std::string& message);
    // Cuts a received piece (after the bytes kept uncut) into MSG entries
    // (network thread, under the lock), stopping once the backlog, which was
    // backlog before, reaches limit.
    CFrameCutter::Status CutFrames(std::span<const uint8_t> bytes, size_t backlog, size_t limit);
    // What a stop left uncut into entries, with no limit (the connection closes).
    void CutRest();
    bool PauseAt(size_t held);  // logs and pauses; true

    const uint64_t m_id;
    const int m_family;
    int m_fd = -1;
    int m_socketErr = 0;  // errno of a failed socket() call
    std::shared_ptr<CRecvQueues> m_queues;

    mutable std::recursive_mutex m_lock;
    std::atomic<SOCKET_STATE> m_state{INVALID};
    std::atomic<bool> m_connected{false};
    bool m_closedAll = false;
    bool m_everOpened = false;  // under m_lock
    size_t m_recvCap;
    std::atomic<bool> m_recvPaused{false};  // written under m_lock

    std::unique_ptr<uint8_t[]> m_recvBuffer;
    CFrameCutter m_cutter;
    // Scratch of CutFrames, empty between receives: packages taken from the
    // pool and not yet used, entries not yet queued.
    std::vector<std::shared_ptr<CDataPackage>> m_stock;
    size_t m_stockNext = 0;
    std::vector<CRecvQueues::Entry> m_batch;
    int32_t recvlen = 0;

    std::deque<std::shared_ptr<CByteBuffer>> m_writeBuffers;
    size_t m_headSent = 0;  // bytes of the head frame already written

    int64_t m_connectTimeout = 5000;
    int64_t m_lastExecTime = 0;
    std::string m_errmsg;
    // The last state entry raised; kept for a debugger, no code reads it.
    int32_t m_contype = 0;
    uint16_t m_constate = 0;
};

}  // namespace CNet
