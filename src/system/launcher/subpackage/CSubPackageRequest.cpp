/*
 * Runs a GET on a socket object that works on its own thread, and follows it from the main thread
 * by polling once per frame. The request text is built from the url, the task waits for an outcome
 * or the time-out, and the callback then reads the result through the accessors. The socket object
 * is kept between requests, so its connection can be used again.
 */
#include "system/launcher/subpackage/CSubPackageRequest.h"

#include "engine/Log.h"
#include "system/launcher/subpackage/CSubPackageUtil.h"

// The socket member is declared before mServer, so it gets its copy of server before the move.
CSubPackageRequest::CSubPackageRequest(std::string server, int32_t port)
    : mSocket(std::make_shared<CSubPackageSocket>(server, port)), mServer(std::move(server)), mPort(port) {}

CSubPackageRequest::~CSubPackageRequest() { Release(); }

std::string CSubPackageRequest::BuildRequest(const std::string& url, const std::string& fallbackHost) {
    // The third piece of the url split at "/": the host of an absolute url.
    std::string host = fallbackHost;
    const size_t a = url.find('/');
    if (a != std::string::npos) {
        const size_t b = url.find('/', a + 1);
        if (b == a + 1) {
            const size_t c = url.find('/', b + 1);
            host = url.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        }
    }
    return "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

// The task uses members after each wait, so this object must outlive it. The socket is held
// separately, as Dispose may replace mSocket meanwhile.
engine::Task CSubPackageRequest::RequestDownload(std::string url, EVENT_ELEMENT callback, script::Value param) {
    mIsLoading = true;
    mUrl = url;
    std::shared_ptr<CSubPackageSocket> socket = mSocket;
    if (!socket || !socket->RequestDownload(BuildRequest(url, mServer + ":" + std::to_string(mPort)))) {
        co_await engine::NextFrame{};
        mIsLoading = false;
        if (callback) callback(param);
        co_return;
    }
    const int64_t start = CSubPackageUtil::getMs();
    // Dispose also ends this wait by clearing mIsLoading; the callback still runs, so it must
    // check isDone itself.
    for (int polls = 1; mIsLoading && socket->IsLoading(); ++polls) {
        co_await engine::NextFrame{};
        const int64_t diff = CSubPackageUtil::getMs() - start;
        if (polls % 100 == 0) engine::Log::Info("RequestDownload check diff:" + std::to_string(diff) + " url=" + url);
        if (diff > timeoutMs) {
            engine::Log::Info("RequestDownload timeout url=" + url);
            // The transfer is ended too, so the request reads as failed.
            socket->OnError("RequestDownload timeout url=" + url);
            mIsLoading = false;
            mUrl.clear();
        }
    }
    co_await engine::NextFrame{};
    mIsLoading = false;
    if (callback) callback(param);
}

std::vector<uint8_t> CSubPackageRequest::bytes() const { return mSocket ? mSocket->Bytes() : std::vector<uint8_t>{}; }
int32_t CSubPackageRequest::fileLength() const { return mSocket ? mSocket->FileLength() : 0; }
bool CSubPackageRequest::isDone() const { return mSocket && mSocket->IsDone(); }
std::string CSubPackageRequest::error() const { return mSocket ? mSocket->Error() : std::string(); }

void CSubPackageRequest::Pause() {
    if (mSocket) mSocket->CancelDownload();
}

void CSubPackageRequest::Dispose(bool resetSocket) {
    mIsLoading = false;
    mUrl.clear();
    if (!resetSocket) return;
    // The tenth counted call makes mCount 10, above 9. The old socket is released explicitly
    // because a waiting task may still hold it, and dropping the pointer alone would not end its
    // transfer.
    if (++mCount > MAX_COUNT) {
        if (mSocket) mSocket->Release();
        mSocket = std::make_shared<CSubPackageSocket>(mServer, mPort);
        mCount = 0;
    }
}

void CSubPackageRequest::Release() {
    if (mSocket) mSocket->Release();
}
