#pragma once
// Client end of the hall's local message pipe, here a Unix-domain stream
// socket named "XOGAME<name>" in the runtime folder. Frames are a 12-byte
// head (body length, length XOR the check mask, 0; little-endian) and an
// enciphered body; the first payload sent is the greeting. Calls are
// synchronous, from one thread, each I/O bounded by the I/O time-out.
// Every failure is logged once, closes the link and tells the receiver.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/platform/INamedPipeClientCallBack.h"

namespace XoGameMsg {

class NamedPipeClient {
public:
    static constexpr int INVALID_HANDLE_VALUE = -1;
    static constexpr const char* kPipePrefix = "\\\\.\\PIPE\\XOGAME";
    static constexpr const char* kSocketPrefix = "XOGAME";
    static constexpr int32_t kMinBody = 16;
    static constexpr int32_t kMaxBody = 65536;
    static constexpr size_t kHeadBytes = 12;
    static constexpr int kWaitTimeout = 258;  // the wait result of a timed-out I/O

    struct Settings {
        std::string key;         // the cipher uses its first 16 bytes
        uint32_t checkMask = 0;  // frame check word = length XOR this
        std::string greeting;
        std::string folder;  // where the hall's socket lives
        int ioTimeoutMs = 5000;
    };

    NamedPipeClient(INamedPipeClientCallBack& callback, Settings settings);
    ~NamedPipeClient();
    NamedPipeClient(const NamedPipeClient&) = delete;
    NamedPipeClient& operator=(const NamedPipeClient&) = delete;

    bool Connect(std::string_view PipeName, int32_t Timeout);
    void SendMsg(int32_t cmd, const std::vector<uint8_t>& data);
    // Receives at most one message when bytes wait.
    void UpdateMsg();
    void Disconnect();

    bool IsConnected() const { return m_pipeHandle != INVALID_HANDLE_VALUE; }
    const std::string& GetPipeName() const { return m_pipeName; }
    // The socket's path for a pipe name.
    std::string SocketPath(std::string_view PipeName) const;

private:
    bool SendPayload(const std::vector<uint8_t>& payload);
    bool WriteAll(const uint8_t* data, size_t size);
    bool ReadExact(uint8_t* data, size_t size);
    bool ReceiveOne();
    bool PeerIsOurs() const;
    void Fail(const std::string& text);

    int m_pipeHandle = INVALID_HANDLE_VALUE;
    std::string m_pipeName;
    INamedPipeClientCallBack& m_callback;
    bool m_readyForNewMsg = false;
    Settings m_settings;
};

}  // namespace XoGameMsg
