#pragma once
// A WebSocket client to a service on this machine, run by Boost.Beast on a
// thread of its own. Its events wait in a locked queue until the main thread
// takes them; texts to send are handed to that thread and go out in order.
// Only a loopback address is dialled; a message over the size limit or a
// malformed frame ends the link with one error event.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XoGameMsg {

class WebSocketClient {
public:
    struct Limits {
        int handshakeTimeoutMs = 5000;       // connect, upgrade and close each
        size_t maxMessageBytes = 64 * 1024;  // one message from the peer
    };
    enum class EventKind { Opened, Message, Closed, Error };
    struct Event {
        EventKind kind = EventKind::Error;
        std::string text;  // the message, the close reason or the error description
        // An upgrade the server refused: its HTTP status and reason.
        int httpStatus = 0;
        std::string httpReason;
    };

    // url: "ws://<loopback address>:<port><target>".
    WebSocketClient(std::string url, Limits limits);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting; the outcome comes as an event. Once per client.
    void Connect();
    bool IsOpen() const;
    // Queues one text frame; false when the link is not open.
    bool Send(std::string text);
    // Starts the closing handshake.
    void Close();
    // The events since the last call, oldest first (main thread).
    std::vector<Event> TakeEvents();

    const std::string& Url() const { return m_url; }

    // "ws://" + a loopback IP + ":" + port + target; false for anything else.
    static bool ParseLoopbackUrl(const std::string& url, std::string& address, uint16_t& port, std::string& target);

private:
    struct Impl;
    std::string m_url;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace XoGameMsg
