#pragma once
// Front end of the socket file request: one GET at a time over its socket
// object, as a task polled once per frame on the main thread. The task
// always ends and calls its callback: with the body (isDone), with an
// error, or after the time-out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/launcher/subpackage/CSubPackageSocket.h"

class CSubPackageRequest {
public:
    static constexpr int32_t MAX_COUNT = 9;
    static constexpr int64_t TIMEOUT_MS = 300000;

    CSubPackageRequest(std::string server, int32_t port);
    ~CSubPackageRequest();

    // The task; when it ends it calls callback(param) when given.
    engine::Task RequestDownload(std::string url, EVENT_ELEMENT callback, script::Value param);

    // The body (fileLength bytes), once done.
    std::vector<uint8_t> bytes() const;
    int32_t fileLength() const;
    bool isDone() const;
    bool isLoading() const { return mIsLoading; }
    std::string error() const;
    const std::string& url() const { return mUrl; }

    // Cancels the transfer.
    void Pause();
    // Idle again; with resetSocket every tenth call replaces the socket object.
    void Dispose(bool resetSocket);
    void Release();

    // "GET url HTTP/1.1", "Host: " + the url's host, blank line.
    static std::string BuildRequest(const std::string& url, const std::string& fallbackHost);

    const CSubPackageSocket* socket() const { return mSocket.get(); }
    int64_t timeoutMs = TIMEOUT_MS;

private:
    std::shared_ptr<CSubPackageSocket> mSocket;
    bool mIsLoading = false;
    std::string mUrl;
    std::string mServer;
    int32_t mPort = 0;
    int32_t mCount = 0;
};
