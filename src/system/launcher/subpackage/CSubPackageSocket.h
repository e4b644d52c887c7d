#pragma once
// The socket layer of the socket file request: one TCP connection to a
// server, kept between requests, over which a minimal HTTP/1.1 GET is sent
// and its answer received on a thread of its own into the receive state.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "system/launcher/subpackage/CSubPackagePackage.h"

class CSubPackageSocket {
public:
    static constexpr int RECEIVE_BUFFER = 524288;

    CSubPackageSocket(std::string server, int32_t port);
    ~CSubPackageSocket();
    CSubPackageSocket(const CSubPackageSocket&) = delete;
    CSubPackageSocket& operator=(const CSubPackageSocket&) = delete;

    // Starts sending request; false (with the duplicate error in the state)
    // while an earlier answer is still arriving.
    bool RequestDownload(const std::string& request);
    // Ends the transfer; the state reads as cancelled.
    void CancelDownload();
    // Disconnects; the object is unusable afterwards.
    void Release();

    bool IsLoading();
    bool IsDone();
    std::string Error();
    int32_t FileLength();
    std::vector<uint8_t> Bytes();

    // Sets the error and disconnects (any thread).
    void OnError(const std::string& text);

    const std::string mServer;
    const int32_t mPort;

private:
    void Run();
    bool Connect(std::string& error);
    void Disconnect();
    void JoinWorker();

    std::shared_ptr<CSubPackagePackage> mPackage;
    std::mutex m_connLock;  // mSocket
    int mSocket = -1;
    bool m_shut = false;  // shut down, to be closed once the receiving thread ended
    bool m_released = false;
    std::thread m_worker;
};
