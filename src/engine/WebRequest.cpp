/*
 * Runs HTTP, HTTPS and local-file requests and reports each ending through one result and an
 * optional completion handler. Send passes a network transfer to a background thread, while local
 * files wait in a list; PollAll, called by a poller registered with the engine, collects both and
 * runs the handlers on the polling thread. SendBlocking does the same work inside the call,
 * without thread or poller. Driver holds a reference to each request sent with Send until it is
 * polled or aborted. Request data belongs to the transfer thread while a transfer runs, except the
 * atomic progress figures, so Abort first takes the transfer back.
 */
#include "engine/WebRequest.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace engine {

namespace {

// libcurl wants its global setup done once, before other use; call_once also makes a second caller
// wait until the first has finished.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Being a function static, the path exists from its first use, whatever the order in which other
// globals are constructed.
std::string& DefaultCAFile() {
    static std::string path;
    return path;
}

bool IEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, so bytes above 127 must pass through
               // unsigned char first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool IsLocalUrl(const std::string& url) {
    if (StartsWith(url, "file://")) return true;
    return url.find("://") == std::string::npos;
}

// file:///a/b, file://a/b and file://localhost/a/b all name /a/b; plain paths
// are taken as they are.
std::string LocalPathOf(const std::string& url) {
    if (!StartsWith(url, "file://")) return url;
    std::string rest = url.substr(7);
    // Drops the 9 letters of "localhost" but keeps the slash after them: "localhost/a/b" becomes
    // "/a/b".
    if (StartsWith(rest, "localhost/")) rest = rest.substr(9);
    std::string path = WebRequest::UnEscapeURL(rest);
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
    // Collapse the extra slashes of "file:///" + "/abs/path".
    size_t i = 0;
    while (i + 1 < path.size() && path[i] == '/' && path[i + 1] == '/') ++i;
    return path.substr(i);
}

// Slot under which an SSL_CTX stores its Impl. Prepare reserves it once per process, before a
// transfer can reach OnSslCtx or OnVerify, which use it.
int g_ctxIndex = -1;
// Raised once per request by Send and SendBlocking, before anything can fail, so failed starts
// count too.
uint64_t g_started = 0;

}  // namespace

// The libcurl side of one request. The callbacks set the flags to record why they stopped a
// transfer, because libcurl reports several of those stops with the same error code;
// CompleteFromCurl reads them to choose the result.
struct WebRequest::Impl {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::unique_ptr<AtomicFile> file;  // the download file, replaced once whole
    // Header bytes of the current response only; OnHeader resets it at each status line.
    size_t headerBytes = 0;
    bool headerTooLarge = false;
    bool stoppedAfterHeaders = false;
    bool bodyTooLarge = false;
    bool writeFailed = false;
    bool certRejected = false;
    // True from the hand-over to the transfer thread until PollAll or Abort has taken the transfer
    // back.
    bool inMulti = false;
    // Set while a local file still has to be read by PollAll; Abort clears it to cancel the read.
    bool localPending = false;
    std::vector<uint8_t> lastCert;
    // -1 means no certificate was judged yet, 0 rejected, 1 accepted; it belongs to the bytes in
    // lastCert.
    int lastCertDecision = -1;
    char errbuf[CURL_ERROR_SIZE] = {};
    // Plain back pointer set by the WebRequest constructor; the request owns this Impl, so it adds
    // no reference.
    WebRequest* owner = nullptr;

    // The handle must have left the multi handle by now. The reference held in Driver::active
    // ensures that, since it is dropped only after the thread has let go.
    ~Impl() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
        CloseFile(false);
    }

    // With keep the download replaces the target file, and a failed commit shows up only in
    // writeFailed, so callers must check that afterwards. A second call finds no file and does
    // nothing.
    void CloseFile(bool keep) {
        if (!file) return;
        if (keep && !file->Commit()) writeFailed = true;
        file.reset();  // an uncommitted one removes its temporary
    }

    // libcurl delivers one header line per call, not null-terminated. Returning anything but the
    // full length makes it fail the transfer.
    static size_t OnHeader(char* data, size_t size, size_t n, void* ud) {
        auto* self = static_cast<Impl*>(ud);
        WebRequest& r = *self->owner;
        size_t len = size * n;
        std::string_view line(data, len);
        if (StartsWith(line, "HTTP/")) {
            // A new response (redirects, 100-continue): only the last one counts.
            r.m_responseHeaders.clear();
            r.m_statusLine = Trim(line);
            self->headerBytes = 0;
            r.m_runningLength.store(-1, std::memory_order_relaxed);
        }
        self->headerBytes += len;
        // A limit of 0 means none. The line counts before it is stored, so the one that crosses
        // the limit is never kept.
        if (r.m_maxHeaderBytes && self->headerBytes > r.m_maxHeaderBytes) {
            self->headerTooLarge = true;
            return 0;
        }
        // Splits at the first colon only, so "X-Time: 10:20" gives the value "10:20". Status lines
        // are left out, as their reason text could hold a colon.
        auto colon = line.find(':');
        if (colon != std::string_view::npos && !StartsWith(line, "HTTP/")) {
            r.m_responseHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
            if (IEquals(r.m_responseHeaders.back().first, "Content-Length"))
                r.m_runningLength.store(r.GetContentLength(), std::memory_order_relaxed);
        }
        return len;
    }

    // Takes one chunk of the body, into the download file if there is one and otherwise into
    // m_body. Returning 0 ends the transfer with CURLE_WRITE_ERROR, and the flag set beforehand
    // says why.
    static size_t OnWrite(char* data, size_t size, size_t n, void* ud) {
        auto* self = static_cast<Impl*>(ud);
        WebRequest& r = *self->owner;
        size_t len = size * n;
        if (r.m_headersOnly) {
            self->stoppedAfterHeaders = true;
            return 0;  // ends the transfer without reading the body
        }
        // Checked before storing: with a limit of 1000 and 900 bytes received, a chunk of 200 is
        // refused whole.
        if (r.m_maxBodyBytes && r.m_downloaded.load(std::memory_order_relaxed) + len > r.m_maxBodyBytes) {
            self->bodyTooLarge = true;
            return 0;
        }
        if (self->file) {
            if (!self->file->Append(data, len)) {
                self->writeFailed = true;
                return 0;
            }
            r.m_downloaded.fetch_add(len, std::memory_order_relaxed);
            return len;
        }
        r.m_body.insert(r.m_body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + len);
        r.m_downloaded.fetch_add(len, std::memory_order_relaxed);
        return len;
    }

    // Runs inside the TLS handshake: only a chain the stack accepted (trusted
    // root, validity, host name) reaches the request's certificate handler.
    static int OnVerify(int preverifyOk, X509_STORE_CTX* store) {
        if (!preverifyOk) return 0;
        // Depth 0 is the server's own certificate; the issuers above it pass on the verdict of the
        // stack.
        if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        if (!ssl) return 0;
        auto* self = static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), g_ctxIndex));
        // Without a handler the verdict of the stack stands.
        if (!self || !self->owner->m_certHandler) return 1;
        X509* cert = X509_STORE_CTX_get_current_cert(store);
        unsigned char* der = nullptr;
        // i2d_X509 allocates the DER buffer itself, so it is copied and then released with
        // OPENSSL_free.
        int derLen = cert ? i2d_X509(cert, &der) : -1;
        if (derLen <= 0) return 0;
        std::vector<uint8_t> bytes(der, der + derLen);
        OPENSSL_free(der);
        // OpenSSL may call back more than once for the same certificate. Equal bytes reuse the
        // earlier decision, so the handler isn't asked again; different bytes, for instance after
        // a redirect to another host, are judged anew.
        if (self->lastCertDecision < 0 || bytes != self->lastCert) {
            bool ok = false;
            try {
                ok = self->owner->m_certHandler->ValidateCertificate(bytes);
            } catch (...) {
                ok = false;
            }
            self->lastCert = std::move(bytes);
            self->lastCertDecision = ok ? 1 : 0;
        }
        if (self->lastCertDecision == 0) {
            self->certRejected = true;
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return 0;
        }
        return 1;
    }

    // libcurl calls this with each new TLS context before the handshake. It stores the Impl where
    // OnVerify can find it and installs OnVerify as the verify callback.
    static CURLcode OnSslCtx(CURL* easy, void* sslctx, void* ud) {
        auto* ctx = static_cast<SSL_CTX*>(sslctx);
        auto* self = static_cast<Impl*>(ud);
        SSL_CTX_set_ex_data(ctx, g_ctxIndex, self);
        // Check the host inside the chain verification too, so the hook never
        // sees a certificate issued for another name.
        char* effective = nullptr;
        // The effective URL follows redirects, so the name checked is that of the host being
        // contacted now, not the one first asked for.
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        std::string host;
        if (CURLU* u = curl_url()) {
            if (curl_url_set(u, CURLUPART_URL, effective ? effective : self->owner->m_url.c_str(), 0) == CURLUE_OK) {
                char* h = nullptr;
                if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
                    host = h;
                    curl_free(h);
                }
            }
            curl_url_cleanup(u);
        }
        // A URL writes an IPv6 address in brackets, which the address parser below doesn't accept.
        if (!host.empty() && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        if (!host.empty()) {
            // Succeeds only for a literal IP address, which is matched against the certificate's
            // address entries; anything else is set as a host name.
            if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
                X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Impl::OnVerify);
        return CURLE_OK;
    }
};

namespace {

// The transfer thread: it alone drives libcurl's multi handle, so transfers
// advance between frames too. The main thread hands it transfers to start
// and to stop, and takes the finished ones in PollAll; while a transfer is
// with the thread, only the thread touches it (the callbacks above run
// there), apart from the two atomic figures a progress read needs.
class TransferThread {
public:
    static TransferThread& Get() {
        // libcurl (and the TLS library's exit handler) first, so that at exit
        // this thread is stopped before they are torn down.
        GlobalInit();
        static TransferThread t;
        return t;
    }

    void Add(CURL* easy) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread and the multi handle are created with the first transfer, under the lock, so
        // a program without network requests has neither.
        if (!m_thread.joinable()) Start();
        m_toAdd.push_back(easy);
        // Additions and removals share one counter, and Run copies it to m_appliedUpTo after
        // working through both queues.
        ++m_requested;
        curl_multi_wakeup(m_multi);
    }

    // Returns once the thread has let go of the transfer; a finished one
    // not yet taken is forgotten.
    void Remove(CURL* easy) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::erase_if(m_finished, [easy](const auto& f) { return f.first == easy; });
        m_finishedCount.store(m_finished.size(), std::memory_order_release);
        if (!m_thread.joinable()) return;
        // Not started yet: it never will be.
        if (std::erase(m_toAdd, easy)) return;
        m_toRemove.push_back(easy);
        const uint64_t mine = ++m_requested;
        curl_multi_wakeup(m_multi);
        // If this removal is number 6, the wait ends once a pass of Run has set m_appliedUpTo to 6
        // or more. The wait releases the lock, which Run needs to get there.
        m_applied.wait(lock, [&] { return m_appliedUpTo >= mine; });
        // The transfer may have finished while this call waited, so the list is cleared of it a
        // second time.
        std::erase_if(m_finished, [easy](const auto& f) { return f.first == easy; });
        m_finishedCount.store(m_finished.size(), std::memory_order_release);
    }

    std::vector<std::pair<CURL*, CURLcode>> TakeFinished() {
        // A frame that finds nothing finished leaves the lock to the thread.
        if (m_finishedCount.load(std::memory_order_acquire) == 0) return {};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishedCount.store(0, std::memory_order_relaxed);
        // exchange leaves an empty list behind, so each ending is handed out once.
        return std::exchange(m_finished, {});
    }

    // Stops and joins the thread before touching m_inMulti and m_multi, which are its own while it
    // runs. Handles still inside are detached first, because a multi handle should be cleaned up
    // empty.
    ~TransferThread() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            if (m_multi) curl_multi_wakeup(m_multi);
        }
        if (m_thread.joinable()) m_thread.join();
        for (CURL* e : m_inMulti) curl_multi_remove_handle(m_multi, e);
        if (m_multi) curl_multi_cleanup(m_multi);
    }

private:
    void Start() {
        GlobalInit();
        m_multi = curl_multi_init();
        // libcurl keeps four idle connections per transfer it holds at the
        // moment; when a slow frame takes the finished transfers late, it
        // holds few, and the connections their successors would reuse were
        // closed. A fixed number keeps them whatever the frame's pace.
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, kIdleConnections);
        m_thread = std::thread([this] { Run(); });
    }

    // Each pass applies the queued additions and removals under the lock, lets libcurl work
    // without it, records the finished transfers, then sleeps. No lock is held during network work
    // or callbacks, so the main thread isn't held up by them.
    void Run() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop) return;
                for (CURL* e : m_toRemove) {
                    // A transfer that finished on its own has already left m_inMulti, and the test
                    // keeps it from being removed twice.
                    if (m_inMulti.erase(e)) curl_multi_remove_handle(m_multi, e);
                }
                for (CURL* e : m_toAdd) {
                    if (curl_multi_add_handle(m_multi, e) == CURLM_OK) {
                        m_inMulti.insert(e);
                    } else {
                        // A handle libcurl refuses is reported as finished with an error, so its
                        // request ends through PollAll like the others.
                        m_finished.emplace_back(e, CURLE_FAILED_INIT);
                        m_finishedCount.store(m_finished.size(), std::memory_order_release);
                    }
                }
                m_toAdd.clear();
                m_toRemove.clear();
                m_appliedUpTo = m_requested;
            }
            m_applied.notify_all();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Handle and code are copied out first, because the message is no longer valid
                // after curl_multi_remove_handle.
                CURL* e = msg->easy_handle;
                const CURLcode code = msg->data.result;
                curl_multi_remove_handle(m_multi, e);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_inMulti.erase(e);
                m_finished.emplace_back(e, code);
                m_finishedCount.store(m_finished.size(), std::memory_order_release);
            }
            // Sleeps until a socket is ready, a timer of libcurl is due, or
            // the main thread has something for it (wakeup).
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    static constexpr long kIdleConnections = 32;

    // Guards the queues, the finished list, both counters and m_stop.
    std::mutex m_mutex;
    std::condition_variable m_applied;
    std::vector<CURL*> m_toAdd, m_toRemove;
    std::vector<std::pair<CURL*, CURLcode>> m_finished;
    std::atomic<size_t> m_finishedCount{0};  // m_finished.size(), read without the lock
    std::unordered_set<CURL*> m_inMulti;     // the thread's own
    uint64_t m_requested = 0, m_appliedUpTo = 0;
    bool m_stop = false;
    CURLM* m_multi = nullptr;
    std::thread m_thread;
};

// Bookkeeping of requests started with Send. It has no lock, so Send, Abort and PollAll must run
// on one thread.
struct Driver {
    bool pollerRegistered = false;
    uint64_t pollerId = 0;
    uint64_t generation = 0;
    // Keyed by handle, which is how the transfer thread names a finished transfer. The reference
    // keeps a request alive even if its caller has let go of it.
    std::map<CURL*, Ref<WebRequest>> active;
    // Requests that don't go through the thread: local files still to be read, and requests whose
    // preparation failed and that only await their handler.
    std::vector<Ref<WebRequest>> local;
    bool polling = false;

    static Driver& Get() {
        static Driver d;
        return d;
    }
    // Registers the frame's poller while requests run. The token notices when
    // the engine drops the poller (removal, engine reset), so the next Send
    // registers again.
    void EnsurePoller() {
        if (pollerRegistered) return;
        struct Token {
            explicit Token(uint64_t g) : generation(g) {}
            Token(const Token&) = delete;
            uint64_t generation;
            ~Token() {
                Driver& d = Driver::Get();
                // A token from an earlier registration has an older generation and must not drop
                // the requests of the present one.
                if (d.generation != generation || !d.pollerRegistered) return;
                // The engine dropped the poller (a reset): requests of the old
                // run end without calling back into what no longer exists.
                d.pollerRegistered = false;
                WebRequest::DropAll();
            }
        };
        auto token = std::make_shared<Token>(++generation);
        pollerRegistered = true;
        pollerId = Engine::Instance().AddPoller([token] {
            WebRequest::PollAll();
            Driver& d = Driver::Get();
            if (d.active.empty() && d.local.empty() && d.pollerRegistered && d.generation == token->generation) {
                // Cleared before RemovePoller: destroying the poller destroys its token, which
                // would otherwise take this for an engine reset and call DropAll.
                d.pollerRegistered = false;
                Engine::Instance().RemovePoller(d.pollerId);
            }
        });
    }
};

}  // namespace

WebRequest::WebRequest(std::string method, std::string url)
    : Object("WebRequest"),
      m_method(std::move(method)),
      m_url(std::move(url)),
      m_finalUrl(m_url),
      m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
}

// Defined here because destroying the unique_ptr needs the complete Impl type.
WebRequest::~WebRequest() = default;

Ref<WebRequest> WebRequest::Get(std::string url) { return Ref<WebRequest>(new WebRequest("GET", std::move(url))); }

Ref<WebRequest> WebRequest::Head(std::string url) { return Ref<WebRequest>(new WebRequest("HEAD", std::move(url))); }

Ref<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    Ref<WebRequest> r(new WebRequest("POST", std::move(url)));
    r->m_postBody = std::move(body);
    r->SetRequestHeader("Content-Type", std::move(contentType));
    return r;
}

// Fields are joined in the given order, with names and values escaped: a = "1 2" and b = "&" give
// "a=1%202&b=%26".
Ref<WebRequest> WebRequest::PostForm(std::string url, const Fields& fields) {
    std::string body;
    for (const auto& [k, v] : fields) {
        if (!body.empty()) body += '&';
        body += EscapeURL(k);
        body += '=';
        body += EscapeURL(v);
    }
    return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

// Keeps ASCII letters, digits and - _ . ~ and writes every other byte as a percent sign and two
// hex digits. A multi-byte UTF-8 character therefore becomes several escapes, and a space becomes
// %20 rather than a plus.
std::string WebRequest::EscapeURL(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // isalnum depends on the locale and may accept bytes above 127, so the range is tested as
        // well.
        if (std::isalnum(c) && c < 0x80) {
            out += char(c);
        } else if (c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Turns "%41" into 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after it
// is kept as text, and a plus is not turned into a space.
std::string WebRequest::UnEscapeURL(std::string_view text) {
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = val(text[i + 1]), lo = val(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void WebRequest::SetDefaultCAFile(std::string path) { DefaultCAFile() = std::move(path); }
const std::string& WebRequest::GetDefaultCAFile() { return DefaultCAFile(); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // Header injection: no line breaks in names or values.
    auto clean = [](std::string& s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
    };
    clean(name);
    clean(value);
    // Names match without regard to case, and a repeated name replaces the value, so the
    // Content-Type set by Post can be overridden before sending.
    for (auto& [k, v] : m_requestHeaders) {
        if (IEquals(k, name)) {
            v = std::move(value);
            return;
        }
    }
    m_requestHeaders.emplace_back(std::move(name), std::move(value));
}

// Returns a copy of the first match. As the transfer thread fills the list, it should be read only
// once the request is done.
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [k, v] : m_responseHeaders)
        if (IEquals(k, name)) return v;
    return std::nullopt;
}

// Returns -1 when the header is absent, empty, not purely digits, or too large for int64_t.
int64_t WebRequest::GetContentLength() const {
    auto v = GetResponseHeader("Content-Length");
    if (!v || v->empty()) return -1;
    int64_t n = 0;
    for (char c : *v) {
        if (c < '0' || c > '9') return -1;
        // Tested before multiplying, so that n * 10 plus a digit of up to 9 still fits.
        if (n > (INT64_MAX - 9) / 10) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

float WebRequest::GetDownloadProgress() const {
    if (IsDone()) return 1.0f;
    // The headers belong to the transfer thread until the request is done.
    int64_t total = m_runningLength.load(std::memory_order_relaxed);
    // Without a known length progress stays 0 until the end; with 512 of 2048 bytes it is 0.25.
    if (total <= 0) return 0.0f;
    return std::min(1.0f, float(double(GetDownloadedBytes()) / double(total)));
}

// Builds the libcurl handle from the request's settings. On false the request already carries its
// error through Finish, and the caller only has to see that Complete runs.
bool WebRequest::Prepare() {
    GlobalInit();
    static std::once_flag once;
    std::call_once(once, [] { g_ctxIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });

    Impl& im = *m_impl;
    im.easy = curl_easy_init();
    if (!im.easy) {
        Finish(WebRequestResult::ConnectionError, "Cannot create the transfer");
        return false;
    }
    CURL* e = im.easy;
    curl_easy_setopt(e, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, im.errbuf);
    // Keeps libcurl from using signals for timeouts, which would be unsound with transfers running
    // on a second thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds redirects to the same two schemes, so a server can't steer a request to a local file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With no redirects allowed, a 3xx answer is delivered as the final response and, being below
    // 400, ends as Success.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(m_maxRedirects));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &im);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &im);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "gameclient-engine/1.0");
    if (m_timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(m_timeoutMs));
    if (m_connectTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));

    // TLS validation is always on.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& ca = m_caFile.empty() ? DefaultCAFile() : m_caFile;
    if (!ca.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
        // With a CA file given, the default directory is switched off so that only the roots in
        // that file count.
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    if (m_certHandler) {
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslCtx);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &im);
        // Every request with a hook sees its server's certificate: no reused
        // connection or resumed session skips the handshake.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }

    if (m_method == "HEAD") curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    if (m_method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_postBody.size()));
        // libcurl keeps this pointer without copying, so m_postBody must stay unchanged until the
        // transfer ends. The explicit size allows zero bytes in the body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_postBody.data());
    }
    for (const auto& [k, v] : m_requestHeaders) {
        std::string line = k + ": " + v;
        // The list copies the text, so the temporary line may go away, but the list itself must
        // outlive the transfer and is freed in ~Impl.
        im.headers = curl_slist_append(im.headers, line.c_str());
    }
    // An empty value removes the Expect header libcurl may add by itself, so a larger body is sent
    // without waiting for a 100-continue.
    if (m_method == "POST") im.headers = curl_slist_append(im.headers, "Expect:");
    if (im.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, im.headers);

    if (!m_downloadFile.empty() && !m_headersOnly && m_method != "HEAD") {
        // Opened before the transfer starts, so an unwritable target fails without any network
        // traffic.
        im.file = std::make_unique<AtomicFile>(m_downloadFile, /*makeFolders*/ true);
        if (!im.file->IsOpen()) {
            im.file.reset();
            Finish(WebRequestResult::DataProcessingError, "Cannot write the download file: " + m_downloadFile);
            return false;
        }
    }
    return true;
}

// Reads the whole file in one go and fills in status 200 and a Content-Length, so callers can
// treat it like an HTTP answer. A file that can't be opened or read ends as ConnectionError, as an
// unreachable host does.
void WebRequest::StartLocalFile() {
    std::string path = LocalPathOf(m_url);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Finish(WebRequestResult::ConnectionError, "Cannot open the file: " + path);
        return;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Finish(WebRequestResult::ConnectionError, "Cannot read the file: " + path);
        return;
    }
    m_responseCode = 200;
    m_finalUrl = m_url;
    m_responseHeaders = {{"Content-Length", std::to_string(bytes.size())}};
    m_runningLength.store(int64_t(bytes.size()), std::memory_order_relaxed);
    if (m_headersOnly || m_method == "HEAD") {
        Finish(WebRequestResult::Success, {});
        return;
    }
    // Comes before the write, so a file over the limit never replaces the download target.
    if (m_maxBodyBytes && bytes.size() > m_maxBodyBytes) {
        Finish(WebRequestResult::DataProcessingError,
               "Response body exceeds " + std::to_string(m_maxBodyBytes) + " bytes");
        return;
    }
    if (!m_downloadFile.empty()) {
        if (!AtomicFile::Write(m_downloadFile, bytes, nullptr, /*makeFolders*/ true)) {
            Finish(WebRequestResult::DataProcessingError, "Cannot write the download file: " + m_downloadFile);
            return;
        }
        m_downloaded.store(bytes.size(), std::memory_order_relaxed);
        Finish(WebRequestResult::Success, {});
        return;
    }
    m_downloaded.store(bytes.size(), std::memory_order_relaxed);
    m_body = std::move(bytes);
    Finish(WebRequestResult::Success, {});
}

// Turns the outcome of a transfer into the request's result. It must run after the transfer thread
// has let go of the handle, or after curl_easy_perform has returned, since it reads what the
// callbacks wrote.
void WebRequest::CompleteFromCurl(int codeInt) {
    auto code = static_cast<CURLcode>(codeInt);
    Impl& im = *m_impl;
    long status = 0;
    curl_easy_getinfo(im.easy, CURLINFO_RESPONSE_CODE, &status);
    char* eff = nullptr;
    if (curl_easy_getinfo(im.easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) m_finalUrl = eff;
    m_responseCode = status;

    // A headers-only request is ended by OnWrite on purpose, so that write error counts as
    // success.
    if (code == CURLE_WRITE_ERROR && im.stoppedAfterHeaders) code = CURLE_OK;
    if (code != CURLE_OK) {
        im.CloseFile(false);
        std::string detail = im.errbuf[0] ? std::string(im.errbuf) : std::string(curl_easy_strerror(code));
        // The flags come before the libcurl code, since they tell apart stops that would otherwise
        // read as a plain write error or TLS failure.
        if (im.bodyTooLarge) {
            Finish(WebRequestResult::DataProcessingError,
                   "Response body exceeds " + std::to_string(m_maxBodyBytes) + " bytes");
        } else if (im.writeFailed) {
            Finish(WebRequestResult::DataProcessingError, "Cannot write the download file: " + m_downloadFile);
        } else if (im.headerTooLarge) {
            Finish(WebRequestResult::ConnectionError,
                   "Response headers exceed " + std::to_string(m_maxHeaderBytes) + " bytes");
        } else if (im.certRejected) {
            Finish(WebRequestResult::ConnectionError,
                   "Unable to complete SSL connection: certificate rejected by the certificate handler");
        } else {
            std::string what;
            switch (code) {
                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY:
                    what = "Cannot resolve destination host";
                    break;
                case CURLE_COULDNT_CONNECT:
                    what = "Cannot connect to destination host";
                    break;
                case CURLE_OPERATION_TIMEDOUT:
                    what = "Request timeout";
                    break;
                case CURLE_PEER_FAILED_VERIFICATION:
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CACERT_BADFILE:
                case CURLE_SSL_CERTPROBLEM:
                    what = "Unable to complete SSL connection";
                    break;
                case CURLE_TOO_MANY_REDIRECTS:
                    what = "Redirect limit exceeded";
                    break;
                case CURLE_GOT_NOTHING:
                case CURLE_RECV_ERROR:
                case CURLE_SEND_ERROR:
                case CURLE_PARTIAL_FILE:
                    what = "Connection closed before the answer was complete";
                    break;
                default:
                    what = "Request failed";
                    break;
            }
            Finish(WebRequestResult::ConnectionError, what + ": " + detail);
        }
        return;
    }
    if (status >= 400) {
        // An error page must not replace the download target, so the temporary is discarded.
        im.CloseFile(false);
        Finish(WebRequestResult::ProtocolError, m_statusLine.empty() ? "HTTP " + std::to_string(status) : m_statusLine);
        return;
    }
    im.CloseFile(true);
    // The commit happens in CloseFile just above, so a failure there becomes known only at this
    // point.
    if (im.writeFailed) {
        Finish(WebRequestResult::DataProcessingError, "Cannot write the download file: " + m_downloadFile);
        return;
    }
    Finish(WebRequestResult::Success, {});
}

// The first result wins: an abort arriving after the end leaves result and error as they were. The
// handler isn't called here; that is left to Complete.
void WebRequest::Finish(WebRequestResult result, std::string error) {
    if (IsDone()) return;
    m_result = result;
    m_error = std::move(error);
}

void WebRequest::Complete() {
    if (!m_onComplete) return;
    // The handler is moved out and cleared before the call, so it runs at most once even if it
    // leads back here, and a handler set from inside it isn't erased.
    auto fn = std::move(m_onComplete);
    m_onComplete = nullptr;
    fn(*this);
}

// Starts the request and returns at once; a second call does nothing. Even an immediate failure is
// left for PollAll, so the handler never runs inside Send.
WebRequest& WebRequest::Send() {
    if (m_sent) return *this;
    m_sent = true;
    ++g_started;
    Ref<WebRequest> self(this);
    Driver& d = Driver::Get();
    d.EnsurePoller();
    if (IsLocalUrl(m_url)) {
        m_impl->localPending = true;
        d.local.push_back(self);
        return *this;
    }
    if (!Prepare()) {
        // Reported on the next poll, like any other ending.
        d.local.push_back(self);
        return *this;
    }
    TransferThread::Get().Add(m_impl->easy);
    // Setting this after Add is in time even if the transfer has already finished, because endings
    // are collected only by PollAll, on this side.
    m_impl->inMulti = true;
    d.active.emplace(m_impl->easy, self);
    return *this;
}

// Runs the whole request on the calling thread, handler included, before it returns. Neither the
// driver nor the transfer thread is involved.
WebRequest& WebRequest::SendBlocking() {
    if (m_sent) return *this;
    m_sent = true;
    ++g_started;
    // The handler may release the caller's last reference, and this one keeps the object alive
    // until the return.
    Ref<WebRequest> keep(this);
    if (IsLocalUrl(m_url)) {
        StartLocalFile();
    } else if (Prepare()) {
        CURLcode code = curl_easy_perform(m_impl->easy);
        CompleteFromCurl(code);
    }
    Complete();
    return *this;
}

void WebRequest::Abort() {
    if (IsDone() || !m_sent) {
        // A request never sent is marked as sent and finished, so a later Send does nothing; its
        // handler isn't called.
        if (!m_sent) {
            m_sent = true;
            Finish(WebRequestResult::ConnectionError, "Request aborted");
        }
        return;
    }
    Ref<WebRequest> keep(this);
    Driver& d = Driver::Get();
    if (m_impl->inMulti) {
        // Must come first: until Remove returns, callbacks on the transfer thread may still be
        // writing to the body or the file closed below.
        TransferThread::Get().Remove(m_impl->easy);
        m_impl->inMulti = false;
        d.active.erase(m_impl->easy);
    }
    m_impl->localPending = false;
    m_impl->CloseFile(false);
    Finish(WebRequestResult::ConnectionError, "Request aborted");
    Complete();
}

// Collects what has ended since the last call, in two steps: results are settled first, handlers
// run last. The polling flag turns a nested call during the first step into a no-op.
void WebRequest::PollAll() {
    Driver& d = Driver::Get();
    if (d.polling) return;
    d.polling = true;
    std::vector<Ref<WebRequest>> finished;

    if (!d.local.empty()) {
        std::vector<Ref<WebRequest>> local;
        local.swap(d.local);
        for (auto& r : local) {
            WebRequest* w = r.raw();
            // False for an aborted file or a failed preparation; those already have their result
            // and only pass on to Complete.
            if (w->m_impl->localPending) {
                w->m_impl->localPending = false;
                w->StartLocalFile();
            }
            finished.push_back(std::move(r));
        }
    }
    if (!d.active.empty()) {
        for (auto [easy, code] : TransferThread::Get().TakeFinished()) {
            auto it = d.active.find(easy);
            if (it == d.active.end()) continue;
            Ref<WebRequest> r = std::move(it->second);
            d.active.erase(it);
            r.raw()->m_impl->inMulti = false;
            r.raw()->CompleteFromCurl(code);
            finished.push_back(std::move(r));
        }
    }
    d.polling = false;
    // By now the lists are consistent and the flag is cleared, so a handler may send, abort or
    // poll again.
    for (auto& r : finished) r.raw()->Complete();
}

uint64_t WebRequest::StartedCount() { return g_started; }

// Includes transfers that have finished but not yet been collected by PollAll.
size_t WebRequest::ActiveCount() {
    Driver& d = Driver::Get();
    return d.active.size() + d.local.size();
}

void WebRequest::DropAll() {
    Driver& d = Driver::Get();
    std::vector<Ref<WebRequest>> all;
    // Works on a copy of the references, because Abort erases from d.active and would invalidate
    // this loop.
    for (auto& [h, r] : d.active) all.push_back(r);
    for (auto& r : d.local) all.push_back(r);
    // All handlers are cleared before the first abort, as Abort would otherwise call them.
    for (auto& r : all) r.raw()->m_onComplete = nullptr;
    for (auto& r : all) r.raw()->Abort();
    d.local.clear();
}

void WebRequest::AbortAll() {
    Driver& d = Driver::Get();
    std::vector<Ref<WebRequest>> all;
    for (auto& [h, r] : d.active) all.push_back(r);
    for (auto& r : d.local) all.push_back(r);
    for (auto& r : all) r.raw()->Abort();
    // Requests that failed before starting are still listed locally.
    d.local.clear();
}

// Returns a condition to be polled that turns true once the request is done, and aborts it when no
// new byte has arrived for longer than stall. With a stall of 10 seconds, a count stuck at 4096
// for 11 seconds ends it. Time is measured from the creation of the condition, so waiting for the
// first byte counts too.
std::function<bool()> WebRequest::DoneOrStalled(Ref<WebRequest> req, std::chrono::seconds stall) {
    using Clock = std::chrono::steady_clock;
    // Shared, because a std::function may be copied and the copies must see the same last count
    // and time.
    auto seen = std::make_shared<std::pair<uint64_t, Clock::time_point>>(0, Clock::now());
    return [req = std::move(req), seen, stall] {
        if (req->IsDone()) return true;
        const uint64_t bytes = req->GetDownloadedBytes();
        if (bytes != seen->first) {
            *seen = {bytes, Clock::now()};
        } else if (Clock::now() - seen->second > stall) {
            req->Abort();
        }
        return req->IsDone();
    };
}

}  // namespace engine
