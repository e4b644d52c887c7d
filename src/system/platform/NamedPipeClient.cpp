/*
 * Talks to the hall through a Unix domain socket, exchanging encrypted, length-prefixed frames.
 * Connect opens the socket, checks the peer's user and sends a greeting; after that SendMsg writes
 * frames and UpdateMsg, called repeatedly, takes in at most one frame per call. Reads and writes
 * wait on the calling thread, with a time limit on each wait. Errors end in Fail, which closes an
 * open link and tells the callback, so a false result has already been reported.
 */
#include "system/platform/NamedPipeClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/Log.h"
#include "system/platform/Crypter.h"

namespace XoGameMsg {
namespace {

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutLE(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetLE(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The steady clock keeps the connect timeout unaffected by changes to the system time.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

NamedPipeClient::NamedPipeClient(INamedPipeClientCallBack& callback, Settings settings)
    : m_callback(callback), m_settings(std::move(settings)) {}

// Closes without calling OnConnectionBroken, unlike Fail and Disconnect.
NamedPipeClient::~NamedPipeClient() {
    if (IsConnected()) ::close(m_pipeHandle);
}

std::string NamedPipeClient::SocketPath(std::string_view PipeName) const {
    std::string folder = m_settings.folder.empty() ? "." : m_settings.folder;
    if (folder.back() != '/') folder += '/';
    return folder + kSocketPrefix + std::string(PipeName);
}

bool NamedPipeClient::Connect(std::string_view PipeName, int32_t Timeout) {
    m_pipeName = kPipePrefix + std::string(PipeName);
    const std::string path = SocketPath(PipeName);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A pipe name may not become a path outside the folder, nor be cut short.
    if (PipeName.find('/') != std::string_view::npos || path.size() >= sizeof(addr.sun_path)) {
        Fail("管道连接失败");
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int64_t start = NowMs();
    // At least one attempt is made even with a Timeout of 0. Each attempt uses a fresh socket,
    // because POSIX leaves a socket's state unspecified after a failed connect.
    do {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            m_pipeHandle = fd;
            break;
        }
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (NowMs() - start < Timeout);
    if (!IsConnected()) {
        Fail("管道连接失败");
        return false;
    }
    // Checked before the greeting, so nothing is sent to another user's process.
    if (!PeerIsOurs()) {
        Fail("管道连接失败: the peer is not a process of this user");
        return false;
    }
    const std::vector<uint8_t> greeting(m_settings.greeting.begin(), m_settings.greeting.end());
    if (!SendPayload(greeting)) return false;
    // Until this is set UpdateMsg does nothing, so no frame is read before the greeting is out.
    m_readyForNewMsg = true;
    return true;
}

bool NamedPipeClient::PeerIsOurs() const {
    ucred cred{};
    socklen_t len = sizeof cred;
    // If the credentials cannot be read, the peer counts as foreign.
    if (::getsockopt(m_pipeHandle, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

void NamedPipeClient::SendMsg(int32_t cmd, const std::vector<uint8_t>& data) {
    if (!IsConnected()) return;
    std::vector<uint8_t> payload;
    // The 12 extra bytes are command, data length and a closing zero word; 3 data bytes make a
    // payload of 15.
    payload.reserve(data.size() + 12);
    PutLE(payload, uint32_t(cmd));
    PutLE(payload, uint32_t(data.size()));
    payload.insert(payload.end(), data.begin(), data.end());
    PutLE(payload, 0);
    SendPayload(payload);
}

bool NamedPipeClient::SendPayload(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> body;
    try {
        const std::string_view key(m_settings.key);
        body = Crypter::Encrypt(payload, std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    } catch (const CrypterException& e) {
        Fail(e.what());
        return false;
    }
    std::vector<uint8_t> frame;
    frame.reserve(kHeadBytes + body.size());
    const auto len = uint32_t(body.size());
    PutLE(frame, len);
    // The second header word repeats the length XORed with the mask, so the receiver can detect a
    // damaged or misaligned header.
    PutLE(frame, len ^ m_settings.checkMask);
    PutLE(frame, 0);
    frame.insert(frame.end(), body.begin(), body.end());
    return WriteAll(frame.data(), frame.size());
}

bool NamedPipeClient::WriteAll(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        pollfd p{m_pipeHandle, POLLOUT, 0};
        // The limit applies to each wait, not the whole transfer, so a slow peer that keeps taking
        // bytes does not time out.
        const int rc = ::poll(&p, 1, m_settings.ioTimeoutMs);
        if (rc == 0) {
            Fail("发送数据超时(WaitForSingleObject), rt=" + std::to_string(kWaitTimeout));
            return false;
        }
        if (rc < 0 && errno == EINTR) continue;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could kill the
        // process; MSG_DONTWAIT leaves all waiting to poll.
        const ssize_t n = rc < 0 ? -1 : ::send(m_pipeHandle, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            Fail("发送数据失败(WriteFile), error=" + std::to_string(errno));
            return false;
        }
        if (n == 0) {
            Fail("发送数据长度有误");
            return false;
        }
        // send may take only part of the data, so the loop goes on from the first unsent byte.
        done += size_t(n);
    }
    return true;
}

// Fills the whole buffer or fails; the bytes may arrive in several pieces.
bool NamedPipeClient::ReadExact(uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        pollfd p{m_pipeHandle, POLLIN, 0};
        const int rc = ::poll(&p, 1, m_settings.ioTimeoutMs);
        if (rc == 0) {
            Fail("接收数据超时(WaitForSingleObject), rt=" + std::to_string(kWaitTimeout));
            return false;
        }
        if (rc < 0 && errno == EINTR) continue;
        const ssize_t n = rc < 0 ? -1 : ::recv(m_pipeHandle, data + done, size - done, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            Fail("接收数据失败(ReadFile), error=" + std::to_string(errno));
            return false;
        }
        if (n == 0) {  // the hall closed inside a frame
            Fail("接收数据长度有误");
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void NamedPipeClient::UpdateMsg() {
    if (!m_readyForNewMsg) return;
    uint8_t probe = 0;
    // Peeking leaves the byte in the socket for ReceiveOne, and an idle link returns at once
    // without blocking.
    const ssize_t n = ::recv(m_pipeHandle, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) {
        Fail("管道由大厅侧断开");
        return;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        Fail(errno == ECONNRESET || errno == ENOTCONN ? "管道由大厅侧断开"
                                                      : "PeekNamedPipe failed, error=" + std::to_string(errno));
        return;
    }
    // Cleared during the read so that a callback calling UpdateMsg again does not start a nested
    // one. Afterwards the link is asked again, as the callback may have disconnected.
    m_readyForNewMsg = false;
    if (ReceiveOne()) m_readyForNewMsg = IsConnected();
}

bool NamedPipeClient::ReceiveOne() {
    uint8_t head[kHeadBytes];
    if (!ReadExact(head, sizeof head)) return false;
    const uint32_t rawLen = GetLE(head);
    const uint32_t check = GetLE(head + 4);
    const auto len = int32_t(rawLen);
    // The length is bounded before the buffer is allocated. A check word of 0 is accepted as well
    // as the masked length, and the third header word is not examined.
    if (len < kMinBody || len > kMaxBody || (check != 0 && check != (rawLen ^ m_settings.checkMask))) {
        Fail("接收到的加密数据错误！");
        return false;
    }
    std::vector<uint8_t> body(static_cast<size_t>(len));
    if (!ReadExact(body.data(), body.size())) return false;
    std::vector<uint8_t> plain;
    try {
        const std::string_view key(m_settings.key);
        plain = Crypter::Decrypt(body, std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    } catch (const CrypterException& e) {
        Fail(std::string("接收到的加密数据错误！") + e.what());
        return false;
    }
    // Command and length need 8 bytes; this test also keeps the subtraction below from wrapping
    // around.
    if (plain.size() < 8) {
        Fail("解密后的数据格式错误！");
        return false;
    }
    const auto cmd = int32_t(GetLE(plain.data()));
    const auto d = int32_t(GetLE(plain.data() + 4));
    // A plaintext of 20 bytes allows at most 12 data bytes; anything after the declared data, such
    // as a closing zero word, is ignored.
    if (d < 0 || size_t(d) > plain.size() - 8) {
        Fail("解密后的数据格式错误！");
        return false;
    }
    m_callback.OnReceiveMsg(cmd, std::vector<uint8_t>(plain.begin() + 8, plain.begin() + 8 + d));
    return true;
}

void NamedPipeClient::Fail(const std::string& text) {
    engine::Log::Error(text);
    m_readyForNewMsg = false;
    // Without an open link the error is only logged, so the callback hears of each broken link
    // once.
    if (!IsConnected()) return;
    ::close(m_pipeHandle);
    // Reset before the callback runs, so that it already sees the client as disconnected and the
    // old handle is not closed twice.
    m_pipeHandle = INVALID_HANDLE_VALUE;
    m_callback.OnConnectionBroken(*this);
}

// A deliberate close also reaches OnConnectionBroken, but logs no error; calling it again has no
// further effect.
void NamedPipeClient::Disconnect() {
    m_readyForNewMsg = false;
    if (!IsConnected()) return;
    ::close(m_pipeHandle);
    m_pipeHandle = INVALID_HANDLE_VALUE;
    m_callback.OnConnectionBroken(*this);
}

}  // namespace XoGameMsg
