#pragma once
// The engine's web request: asynchronous HTTP(S) on libcurl's multi interface,
// driven by a transfer thread so that transfers advance between frames too;
// each finished request is completed on the main thread in the next
// WebRequest::PollAll (called by the engine's frame), as are its callbacks.
// Plus a blocking variant. It also reads file:// URLs and
// plain paths, so callers can treat shipped files and downloads alike.
//
// A finished request keeps three outcomes apart: a transport failure (no
// connection, refused, time-out, name resolution, TLS/certificate rejected),
// an HTTP error status (the body is still delivered) and success.
//
// Certificates of https requests are always validated by the TLS stack
// against the CA file (SetDefaultCAFile / SetCAFile; empty = the system's
// trust store). A CertificateHook can be attached on top of that.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/CertificateHook.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace engine {

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,      // transport level: nothing usable came back
    ProtocolError,        // the server answered with an HTTP error status (>= 400)
    DataProcessingError,  // the answer could not be kept (too large, file not writable)
};

class WebRequest : public Object, public Pending {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static Ref<WebRequest> Get(std::string url);
    // The headers a GET would get, without the body; the connection stays
    // open for the next request (a GET stopped after its headers cannot).
    static Ref<WebRequest> Head(std::string url);
    // A raw body with its content type.
    static Ref<WebRequest> Post(std::string url, std::string body,
                                std::string contentType = "application/x-www-form-urlencoded");
    // A url-encoded form, fields in the given order.
    static Ref<WebRequest> PostForm(std::string url, const Fields& fields);

    // Percent-encodes text as one URL query component (UTF-8 bytes; only
    // A-Z a-z 0-9 - _ . ~ stay as they are), so a value can never add or
    // change a query parameter.
    static std::string EscapeURL(std::string_view text);
    static std::string UnEscapeURL(std::string_view text);

    // Trust store for every https request that does not set its own.
    static void SetDefaultCAFile(std::string path);
    static const std::string& GetDefaultCAFile();

    // --- configuration, before Send ---
    void SetTimeout(int seconds) { m_timeoutMs = seconds > 0 ? int64_t(seconds) * 1000 : 0; }
    void SetTimeoutMs(int64_t ms) { m_timeoutMs = ms > 0 ? ms : 0; }
    int64_t GetTimeoutMs() const { return m_timeoutMs; }
    void SetConnectTimeoutMs(int64_t ms) { m_connectTimeoutMs = ms > 0 ? ms : 0; }
    void SetRequestHeader(std::string name, std::string value);
    // The hook runs on the transfer thread (asynchronous requests) or the
    // calling thread (SendBlocking): it must not touch engine objects.
    void SetCertificateHook(std::shared_ptr<CertificateHook> handler) { m_certHandler = std::move(handler); }
    const std::shared_ptr<CertificateHook>& GetCertificateHook() const { return m_certHandler; }
    void SetCAFile(std::string path) { m_caFile = std::move(path); }
    void SetMaxRedirects(int n) { m_maxRedirects = n < 0 ? 0 : n; }
    void SetMaxHeaderBytes(size_t n) { m_maxHeaderBytes = n; }
    // Also bounds a body streamed into the download file.
    void SetMaxBodyBytes(size_t n) { m_maxBodyBytes = n; }
    // Stop once the final response's headers are in; the body is not read,
    // and the connection is closed (for servers that refuse Head).
    void SetHeadersOnly(bool on) { m_headersOnly = on; }
    // Stream the body into this file (written beside it, then renamed on
    // success, so a failed download never leaves a partial file in place).
    void SetDownloadFile(std::string path) { m_downloadFile = std::move(path); }
    // Called on the main thread when the request ends (after the result is set).
    void SetOnComplete(std::function<void(WebRequest&)> fn) { m_onComplete = std::move(fn); }

    // --- running ---
    // Starts the asynchronous transfer; it advances in PollAll. Returns this.
    WebRequest& Send();
    // Runs the transfer to its end on the calling thread.
    WebRequest& SendBlocking();
    // Ends a running request as a connection error "Request aborted".
    void Abort();
    // A wait condition for a long transfer: true once the request is done;
    // a transfer that receives nothing for `stall` is aborted (and so done).
    static std::function<bool()> DoneOrStalled(Ref<WebRequest> req, std::chrono::seconds stall);

    // --- results ---
    bool IsDone() const override { return m_result != WebRequestResult::InProgress; }
    bool IsSent() const { return m_sent; }
    WebRequestResult GetResult() const { return m_result; }
    bool IsNetworkError() const { return m_result == WebRequestResult::ConnectionError; }
    bool IsHttpError() const { return m_result == WebRequestResult::ProtocolError; }
    bool IsSuccess() const { return m_result == WebRequestResult::Success; }
    long GetResponseCode() const { return m_responseCode; }
    const std::vector<uint8_t>& GetData() const { return m_body; }
    std::string GetText() const { return std::string(m_body.begin(), m_body.end()); }
    const std::string& GetError() const { return m_error; }
    const std::string& GetMethod() const { return m_method; }
    const std::string& GetUrl() const { return m_url; }
    // The address that answered, after redirects.
    const std::string& GetFinalUrl() const { return m_finalUrl; }
    // Headers of the final response, names compared without letter case.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const Fields& GetResponseHeaders() const { return m_responseHeaders; }
    // The Content-Length of the final response, -1 when it gave none.
    int64_t GetContentLength() const;
    // Readable while the request runs (the transfer thread counts).
    uint64_t GetDownloadedBytes() const { return m_downloaded.load(std::memory_order_relaxed); }
    // 0..1 while the size is known, else 0 until done.
    float GetDownloadProgress() const;

    // --- driver ---
    // Advances every running request; completes the finished ones. Send
    // registers this as an engine poller (frame step 5) while requests run.
    static void PollAll();
    static size_t ActiveCount();
    // Requests started (Send or SendBlocking) since the process began.
    static uint64_t StartedCount();
    // Ends every running request; completion callbacks run.
    static void AbortAll();
    // Ends every running request without calling anyone back (the engine
    // resets; also done when the engine drops the poller).
    static void DropAll();

    ~WebRequest() override;

    struct Impl;

private:
    WebRequest(std::string method, std::string url);

    void Finish(WebRequestResult result, std::string error);
    void Complete();
    void StartLocalFile();
    bool Prepare();
    void CompleteFromCurl(int curlCode);

    std::string m_method;
    std::string m_url;
    std::string m_finalUrl;
    std::string m_postBody;
    Fields m_requestHeaders;
    std::shared_ptr<CertificateHook> m_certHandler;
    std::string m_caFile;
    std::string m_downloadFile;
    std::function<void(WebRequest&)> m_onComplete;
    int64_t m_timeoutMs = 0;
    int64_t m_connectTimeoutMs = 30000;
    int m_maxRedirects = 10;
    size_t m_maxHeaderBytes = 64 * 1024;
    size_t m_maxBodyBytes = size_t(256) * 1024 * 1024;
    bool m_headersOnly = false;
    bool m_sent = false;

    WebRequestResult m_result = WebRequestResult::InProgress;
    long m_responseCode = 0;
    std::string m_statusLine;
    std::vector<uint8_t> m_body;
    std::string m_error;
    Fields m_responseHeaders;
    std::atomic<uint64_t> m_downloaded{0};
    // The final response's Content-Length as the transfer thread saw it, for
    // progress while the headers are still the thread's (-1: none yet).
    std::atomic<int64_t> m_runningLength{-1};

    std::unique_ptr<Impl> m_impl;

    friend struct Impl;
};

// co_await request: the task resumes at step 5 of the frame in which the
// request ended (or the next frame when it had already ended).
inline Until operator co_await(const Ref<WebRequest>& request) {
    Ref<WebRequest> keep = request;
    return Until(std::shared_ptr<const Pending>(request.raw(), [keep](const Pending*) mutable { keep.reset(); }));
}

}  // namespace engine
