#pragma once
// Receive state of one socket file request: the request being sent, the
// answer's header and body, and how it ended. Shared by the main thread and
// the receiving thread; every read and change happens under `lock`.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CSubPackagePackage {
public:
    static constexpr int32_t RECV_BUFF_SIZE = 1048576;   // one receive, and the largest header
    static constexpr int32_t RECV_FILE_SIZE = 52428800;  // the largest body

    std::mutex lock;
    std::vector<uint8_t> recvBuffer;  // header bytes gathered so far
    std::vector<uint8_t> fileBuffer;  // the body, sized from Content-Length
    int32_t recvFileLength = 0;       // body length; 0 = header not read; -1 = until the peer closes
    int32_t recvFileOffset = 0;       // body bytes received
    bool headerRead = false;
    bool closeAfter = false;  // the answer ends the connection
    std::string requestHeader;
    bool requestIsSend = false;
    std::string responseHeader;
    std::string responseError;  // empty = no error
    bool responseIsDone = false;

    // Loading = neither done nor failed. Caller holds lock.
    bool IsLoadingLocked() const { return !responseIsDone && responseError.empty(); }
    // A new request: lengths 0, flags false, texts empty. Caller holds lock.
    void ResetLocked(std::string request);

    // Takes n received bytes; sets done or an error. Caller holds lock.
    void ReceiveLocked(const uint8_t* data, size_t n);
    // The peer closed the connection. Caller holds lock.
    void ClosedLocked();
    // Caller holds lock.
    void FailLocked(std::string text);

private:
    void ReadHeaderLocked(size_t headerLength);
    void AppendBodyLocked(const uint8_t* data, size_t n);
};
