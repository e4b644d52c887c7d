/*
 * Runs one WebSocket link to a server on this machine in a thread of its own and hands what
 * happens to the owner as queued events. Send and Close post their work to that thread, which
 * keeps the link state free of locks; the event queue alone is shared, under the mutex. The link
 * goes from connect through peer check and handshake to a read loop, and ends with at most one
 * Error or Closed event. Connect works once per object, so a new link needs a new client.
 */
#include "system/platform/WebSocketClient.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace XoGameMsg {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The handlers hold a bare pointer to this object, so it must outlive the thread; the client's
// destructor joins the thread first.
struct WebSocketClient::Impl {
    Impl(Limits l, std::string addr, uint16_t p, std::string t, bool v)
        : limits(l), address(std::move(addr)), port(p), target(std::move(t)), valid(v) {}

    // Everything below the mutex is touched by the link's own thread only
    // (after Connect), apart from the event queue.
    const Limits limits;
    const std::string address;
    const uint16_t port;
    const std::string target;
    const bool valid;

    asio::io_context io;
    // Declared after io so that it is destroyed before it, since the stream uses the context.
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    websocket::response_type response;
    // The front text is the one being written and must stay until that write ends, because
    // asio::buffer does not copy it.
    std::deque<std::string> outbox;
    bool ended = false;
    bool closing = false;
    std::thread thread;
    std::atomic<bool> open{false};
    std::atomic<bool> started{false};

    std::mutex mutex;
    std::vector<Event> events;

    void Push(Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    // The link's one terminal event.
    void End(EventKind kind, std::string text, int status = 0, std::string reason = {}) {
        if (ended) return;
        ended = true;
        // Cleared before the event is pushed, so an owner that takes the terminal event finds
        // IsOpen false.
        open = false;
        Push({kind, std::move(text), status, std::move(reason)});
        beast::error_code ignored;
        // Closing makes pending operations finish with an error; their handlers see ended and
        // return, after which io.run() has no work left and the thread ends.
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    void Start() {
        beast::error_code ec;
        const auto ip = asio::ip::make_address(address, ec);
        if (ec || !ip.is_loopback()) {
            End(EventKind::Error, "not a loopback address: " + address);
            return;
        }
        // Limits the connect alone; OnConnect switches this timer off and gives the handshake its
        // own limit.
        beast::get_lowest_layer(ws).expires_after(std::chrono::milliseconds(limits.handshakeTimeoutMs));
        beast::get_lowest_layer(ws).async_connect(tcp::endpoint(ip, port),
                                                  [this](beast::error_code e) { OnConnect(e); });
    }

    void OnConnect(beast::error_code ec) {
        if (ended) return;
        if (ec) return End(EventKind::Error, ec.message());
        beast::error_code re;
        const auto remote = beast::get_lowest_layer(ws).socket().remote_endpoint(re);
        if (re || !remote.address().is_loopback()) return End(EventKind::Error, "the peer is not on this machine");
        // The WebSocket layer has its own timeouts, and a timer left running below it would cut
        // the open link.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = std::chrono::milliseconds(limits.handshakeTimeoutMs);
        // A silent link stays open for as long as both sides want it.
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        ws.set_option(t);
        // A longer message fails the read and so ends the link with an Error event.
        ws.read_message_max(limits.maxMessageBytes);
        // "unknown" until the server's answer to the upgrade is read.
        response.result(beast::http::status::unknown);
        ws.async_handshake(response, address + ":" + std::to_string(port), target,
                           [this](beast::error_code e) { OnHandshake(e); });
    }

    void OnHandshake(beast::error_code ec) {
        if (ended) return;
        if (ec) {
            // "unknown" has the number 0, so status 0 means that no answer was read. A server that
            // refuses the upgrade with 403 gives 403 and its reason text.
            const int status = response.result_int();
            return End(EventKind::Error, ec.message(), status, status ? std::string(response.reason()) : std::string());
        }
        open = true;
        Push({EventKind::Opened, {}, 0, {}});
        Read();
        if (!outbox.empty()) Write();
    }

    void Read() {
        ws.async_read(buffer, [this](beast::error_code ec, size_t) { OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ended) return;
        // Once the client is closing, any read error counts as the close it asked for, not as a
        // failure.
        if (ec == websocket::error::closed || (closing && ec)) {
            return End(EventKind::Closed, std::string(ws.reason().reason.c_str()));
        }
        if (ec) return End(EventKind::Error, ec.message());
        Push({EventKind::Message, beast::buffers_to_string(buffer.data()), 0, {}});
        // The next read appends to the buffer, so the old message has to be removed first.
        buffer.consume(buffer.size());
        Read();
    }

    void Write() {
        ws.text(true);
        ws.async_write(asio::buffer(outbox.front()), [this](beast::error_code ec, size_t) {
            if (ended) return;
            if (ec) return End(EventKind::Error, ec.message());
            outbox.pop_front();
            // A stream allows one write at a time, so the next starts when this one is done. Texts
            // still waiting when a close begins are not sent.
            if (!outbox.empty() && !closing) Write();
        });
    }

    void Enqueue(std::string text) {
        if (ended || closing) return;
        outbox.push_back(std::move(text));
        // Size 1 means that no write is running; otherwise the handler of the running write takes
        // this text in its turn.
        if (outbox.size() == 1 && open) Write();
    }

    void BeginClose() {
        if (ended || closing) return;
        closing = true;
        // Before the handshake is done there is no peer to say goodbye to; End closes the socket
        // and so breaks off the connect or handshake.
        if (!open) return End(EventKind::Closed, "closed by the client");
        ws.async_close(websocket::close_code::normal, [this](beast::error_code e) {
            if (e) End(EventKind::Closed, "closed by the client");
            // Otherwise the pending read ends with the peer's answer.
        });
    }
};

bool WebSocketClient::ParseLoopbackUrl(const std::string& url, std::string& address, uint16_t& port,
                                       std::string& target) {
    constexpr std::string_view kScheme = "ws://";
    if (url.rfind(kScheme, 0) != 0) return false;
    const std::string rest = url.substr(kScheme.size());
    const size_t slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    target = slash == std::string::npos ? "/" : rest.substr(slash);
    // The last colon, because an IPv6 address holds colons itself: "[::1]:8080" gives "[::1]" and
    // "8080", and the brackets are then removed for make_address.
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos) return false;
    address = hostPort.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string p = hostPort.substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    if (p.empty() || ec != std::errc() || end != p.data() + p.size() || value == 0 || value > 65535) return false;
    port = uint16_t(value);
    // A blank or control character would break the request line of the upgrade.
    for (unsigned char c : target)
        if (c <= ' ' || c == 0x7F) return false;
    beast::error_code bad;
    const auto ip = asio::ip::make_address(address, bad);
    return !bad && ip.is_loopback();
}

WebSocketClient::WebSocketClient(std::string url, Limits limits) : m_url(std::move(url)) {
    std::string address, target;
    uint16_t port = 0;
    const bool valid = ParseLoopbackUrl(m_url, address, port, target);
    // A refused address is not reported here; the full text is kept and Connect queues the error.
    m_impl = std::make_unique<Impl>(limits, valid ? address : m_url, port, target, valid);
}

WebSocketClient::~WebSocketClient() {
    if (m_impl->thread.joinable()) {
        // Drops pending work instead of closing politely, so no Closed event is queued; the join
        // must come before m_impl is freed.
        m_impl->io.stop();
        m_impl->thread.join();
    }
}

void WebSocketClient::Connect() {
    if (m_impl->started.exchange(true)) return;
    Impl* im = m_impl.get();
    if (!im->valid) {
        // No thread exists yet, so the link state may be set from here. As none is started, Close
        // then does nothing.
        im->ended = true;
        im->Push({EventKind::Error, "not a loopback WebSocket address: " + m_url, 0, {}});
        return;
    }
    // Posted before the thread starts: io.run() returns at once when it finds no work.
    asio::post(im->io, [im] { im->Start(); });
    im->thread = std::thread([im] {
        // Runs until the link has ended and nothing is pending.
        im->io.run();
    });
}

bool WebSocketClient::IsOpen() const { return m_impl->open; }

bool WebSocketClient::Send(std::string text) {
    if (!m_impl->open) return false;
    Impl* im = m_impl.get();
    asio::post(im->io, [im, t = std::move(text)]() mutable { im->Enqueue(std::move(t)); });
    // True means queued, not sent; a link that ends meanwhile drops the text.
    return true;
}

void WebSocketClient::Close() {
    if (!m_impl->thread.joinable()) return;
    Impl* im = m_impl.get();
    asio::post(im->io, [im] { im->BeginClose(); });
}

std::vector<WebSocketClient::Event> WebSocketClient::TakeEvents() {
    std::lock_guard lock(m_impl->mutex);
    // Leaves an empty queue behind, so each event is handed out once, in the order it was pushed.
    return std::exchange(m_impl->events, {});
}

}  // namespace XoGameMsg
