/*
 * Sends one HTTP request at a time on a receiving thread and feeds the answer to the shared
 * package, keeping the connection for the next request when the answer allows it. RequestDownload
 * joins the previous thread, resets the package and starts Run, which connects if needed, sends,
 * and receives until the package is done or failed. The package lock guards the answer and
 * m_connLock guards the descriptor. Where both are held m_connLock is taken first, so the package
 * lock must be given up before Disconnect or JoinWorker is called.
 */
#include "system/launcher/subpackage/CSubPackageSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CSubPackageSocket::CSubPackageSocket(std::string server, int32_t port)
    : mServer(std::move(server)), mPort(port), mPackage(std::make_shared<CSubPackagePackage>()) {}

CSubPackageSocket::~CSubPackageSocket() { Release(); }

namespace {
// Set on the receiving thread, which owns the connection while it runs.
thread_local bool tl_onWorker = false;
}  // namespace

bool CSubPackageSocket::RequestDownload(const std::string& request) {
    bool duplicate = false;
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        if (m_released) return false;
        // The joinable test is needed because a package that has had no request yet also reads as
        // loading.
        if (m_worker.joinable() && mPackage->IsLoadingLocked()) {
            // The answer still arriving ends with this error; nothing new is sent.
            mPackage->FailLocked("CSubPackageSocket Error Duplicate RequestDownload request=" + request);
            duplicate = true;
        }
    }
    if (duplicate) {
        Disconnect();
        return false;
    }
    // Must come before the reset: JoinWorker reads how the last answer ended to decide whether the
    // connection is kept, and ResetLocked wipes that. Assigning to m_worker while it is still
    // joinable would also terminate the program.
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        mPackage->ResetLocked(request);
    }
    // The thread uses this object directly, which is why the destructor goes through Release and
    // its join.
    m_worker = std::thread([this] { Run(); });
    return true;
}

bool CSubPackageSocket::Connect(std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(mServer.c_str(), std::to_string(mPort).c_str(), &hints, &list);
    if (rc != 0) {
        error = "CSubPackageSocket Error Connect : " + std::string(gai_strerror(rc));
        return false;
    }
    int fd = -1;
    // Takes the first resolved address that accepts. An error left by an earlier address does not
    // matter once a later one connects.
    for (addrinfo* a = list; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        const int size = RECEIVE_BUFFER;
        // Set before connecting, since TCP agrees on its window scaling during the handshake.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        error = "CSubPackageSocket Error Connect : " + std::string(std::strerror(errno));
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(list);
    if (fd < 0) return false;
    // Storing the descriptor under the lock lets Disconnect on another thread find it and wake a
    // blocked receive.
    std::lock_guard<std::mutex> lock(m_connLock);
    mSocket = fd;
    return true;
}

void CSubPackageSocket::Run() {
    tl_onWorker = true;
    std::string request;
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        request = mPackage->requestHeader;
    }
    // A kept connection the server has closed meanwhile shows as an answer
    // that ends before its first byte; such a request is sent once more on
    // a new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd;
        bool reused;
        {
            std::lock_guard<std::mutex> lock(m_connLock);
            fd = mSocket;
            // Only a connection left by an earlier request may be retried. Disconnect on this
            // thread resets mSocket to -1, so the second pass connects anew, has reused false, and
            // its failure is final.
            reused = fd >= 0;
        }
        if (fd < 0) {
            std::string error;
            if (!Connect(error)) {
                OnError(error);
                return;
            }
            std::lock_guard<std::mutex> lock(m_connLock);
            fd = mSocket;
        }
        if (fd < 0) return;  // cancelled while connecting
        size_t sent = 0;
        while (sent < request.size()) {
            // send may take only part of the request, so the loop goes on from sent. MSG_NOSIGNAL
            // makes a broken connection return an error instead of raising SIGPIPE, which would
            // end the process.
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        if (sent < request.size()) {
            if (reused) {
                Disconnect();
                continue;
            }
            OnError("CSubPackageSocket Error Send Request : " + std::to_string(sent) + "/" +
                    std::to_string(request.size()));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mPackage->lock);
            mPackage->requestIsSend = true;
        }
        std::vector<uint8_t> buffer(CSubPackagePackage::RECV_BUFF_SIZE);
        bool any = false;
        for (;;) {
            // Received without the package lock, so the main thread can poll or cancel while this
            // blocks.
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            std::lock_guard<std::mutex> lock(mPackage->lock);
            // The state is tested again because it may have changed during the receive; bytes that
            // arrive after a cancel are dropped.
            if (!mPackage->IsLoadingLocked()) break;  // cancelled or failed meanwhile
            if (n > 0) {
                any = true;
                mPackage->ReceiveLocked(buffer.data(), static_cast<size_t>(n));
            } else if (n == 0 && !any && reused) {
                break;  // stale kept connection
            } else if (n == 0) {
                mPackage->ClosedLocked();
            } else {
                mPackage->FailLocked("CSubPackageSocket Error ReceiveCallback rsize <= 0 : " +
                                     std::string(std::strerror(errno)));
            }
            if (!mPackage->IsLoadingLocked()) break;
        }
        bool retry = false, drop = false;
        {
            std::lock_guard<std::mutex> lock(mPackage->lock);
            // Still loading here means the loop left through the stale connection case, as its
            // other exits follow an outcome.
            retry = mPackage->IsLoadingLocked() && !any && reused;
            // After a failure unread bytes of the old answer may remain on the connection, and the
            // next request would take them for its own.
            drop = !mPackage->responseIsDone || mPackage->closeAfter;
        }
        if (drop || retry) Disconnect();
        if (!retry) return;
    }
}

// The error is set before the connection is shut down. In the other order the woken receive would
// return 0 and look like the peer closing, which completes a body that has no length.
void CSubPackageSocket::OnError(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        mPackage->FailLocked(text);
    }
    Disconnect();
}

void CSubPackageSocket::Disconnect() {
    std::lock_guard<std::mutex> lock(m_connLock);
    if (mSocket < 0) return;
    ::shutdown(mSocket, SHUT_RDWR);  // wakes a receive in progress
    // While the receiving thread may still use the descriptor it is only shut
    // down; it is closed once that thread has ended, so the number is never
    // reused under it.
    if (!tl_onWorker && m_worker.joinable()) {
        m_shut = true;
        return;
    }
    ::close(mSocket);
    mSocket = -1;
}

void CSubPackageSocket::JoinWorker() {
    // A thread cannot join itself, so the call does nothing on the receiving thread.
    if (tl_onWorker || !m_worker.joinable()) return;
    // Joined before m_connLock is taken, because the ending thread may need that lock in
    // Disconnect and both would wait forever.
    m_worker.join();
    std::lock_guard<std::mutex> lock(m_connLock);
    if (mSocket >= 0) {
        // Kept only when the last answer left the connection usable.
        std::lock_guard<std::mutex> pkg(mPackage->lock);
        if (m_shut || !mPackage->responseIsDone || mPackage->closeAfter) {
            ::close(mSocket);
            mSocket = -1;
        }
    }
    // Cleared so that the shutdown of this connection does not cause the next one to be closed.
    m_shut = false;
}

// Ends the transfer and waits for its thread, but the object stays usable: the next
// RequestDownload opens a new connection.
void CSubPackageSocket::CancelDownload() {
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        mPackage->FailLocked("CSubPackageSocket Error Cancel");
    }
    Disconnect();
    JoinWorker();
}

void CSubPackageSocket::Release() {
    {
        std::lock_guard<std::mutex> lock(mPackage->lock);
        // Set under the lock that RequestDownload checks it with; from then on new requests are
        // refused.
        m_released = true;
        mPackage->FailLocked("CSubPackageSocket Error released");
    }
    Disconnect();
    JoinWorker();
    std::lock_guard<std::mutex> lock(mPackage->lock);
    // The buffers are emptied only after the join, when the receiving thread can no longer append
    // to them.
    mPackage->recvBuffer = {};
    mPackage->fileBuffer = {};
}

// Also true before the first request, when there is neither an error nor a finished answer.
bool CSubPackageSocket::IsLoading() {
    std::lock_guard<std::mutex> lock(mPackage->lock);
    return mPackage->IsLoadingLocked();
}
bool CSubPackageSocket::IsDone() {
    std::lock_guard<std::mutex> lock(mPackage->lock);
    return mPackage->responseIsDone;
}
std::string CSubPackageSocket::Error() {
    std::lock_guard<std::mutex> lock(mPackage->lock);
    return mPackage->responseError;
}
int32_t CSubPackageSocket::FileLength() {
    std::lock_guard<std::mutex> lock(mPackage->lock);
    // A partial body is not reported: the length stays 0 until the answer is done, and Bytes is
    // empty for as long.
    return mPackage->responseIsDone ? mPackage->recvFileOffset : 0;
}
std::vector<uint8_t> CSubPackageSocket::Bytes() {
    std::lock_guard<std::mutex> lock(mPackage->lock);
    // Returns a copy made under the lock, so a large body is duplicated on each call.
    return mPackage->responseIsDone ? mPackage->fileBuffer : std::vector<uint8_t>{};
}
