#pragma once
// Cuts the byte stream from the game server into frames (12-byte header:
// serial, message id, body length, then the body). Bytes arrive in arbitrary
// pieces; each complete frame is handed out once, in arrival order.
//
// Frames that lie wholly inside one piece are handed out in place, without a
// copy; only an unfinished tail is kept, so the cost is linear in the bytes
// and the frames of a piece. A body length above the cap is refused with a log
// line and the cutter stays failed until Reset: the caller closes the
// connection. No engine, no Lua: this runs on the network thread.

#include "system/net/CMsgFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace CNet {

class CFrameCutter {
public:
    enum class Status {
        Ok,        // every complete frame handed out; an unfinished tail is kept
        TooLarge,  // a body length above the cap: the connection must close
        Stopped,   // the callback asked to stop: the rest is kept uncut (Uncut) for a later call
    };

    explicit CFrameCutter(uint32_t maxBody = CMsgFrame::MAX_RECV_BODY);

    // onFrame(const CMsgFrame::RecvHeader&, std::span<const uint8_t> body) for
    // each complete frame; the body view lasts for the call only. When onFrame
    // throws, that frame counts as consumed, the rest of the piece is kept for
    // the next call and the exception propagates: the stream stays in step.
    // onFrame may return bool: false stops the cut after that frame, and the
    // bytes after it wait, uncut, for the next call (which may pass no new
    // bytes), so a consumer with a budget can take a read part by part.
    template <typename OnFrame>
    Status Feed(std::span<const uint8_t> data, OnFrame&& onFrame);

    // Each frame into a package taken from the pool (header fields, body).
    Status FeedPackages(std::span<const uint8_t> data,
                        const std::function<void(std::shared_ptr<CDataPackage>)>& onPackage);

    size_t Buffered() const { return m_cache.size() + m_pending.size(); }
    // Bytes kept whole, not yet cut: after a stop or a throwing callback.
    size_t Uncut() const { return m_pending.size(); }
    bool Failed() const { return m_failed; }
    void Reset();

private:
    Status Refuse(const CMsgFrame::RecvHeader& h);  // logs and fails
    void Keep(const uint8_t* p, size_t n);          // the unfinished tail
    void KeepPending(const uint8_t* p, size_t n);   // what a throwing callback left unread
    void AfterCachedFrame();                        // empties the cache, trims a huge one
    Status StopAt(const uint8_t* p, size_t n);      // keeps the rest uncut, Stopped
    // Completes the frame begun in an earlier piece from the front of p;
    // Ok with an empty cache when it was handed out, Ok with a non-empty
    // cache when the piece ran out first.
    template <typename OnFrame>
    Status FinishCached(const uint8_t* p, size_t n, size_t& used, OnFrame& onFrame);

    uint32_t m_maxBody;
    bool m_failed = false;
    bool m_stop = false;             // FinishCached's frame asked to stop
    std::vector<uint8_t> m_cache;    // one unfinished frame, header first
    std::vector<uint8_t> m_pending;  // unread bytes after a stop or a throw; cache is empty then
};

namespace detail {
// Calls onFrame; false when it returned false (a callback returning void never stops).
template <typename OnFrame>
[[gnu::always_inline]] inline bool CallFrame(OnFrame& onFrame, const CMsgFrame::RecvHeader& h,
                                             std::span<const uint8_t> body) {
    if constexpr (std::is_same_v<decltype(onFrame(h, body)), bool>) {
        return onFrame(h, body);
    } else {
        onFrame(h, body);
        return true;
    }
}
}  // namespace detail

// Flattened: the per-frame callback and what it calls are inlined into the
// frame loop, which is the hot path of every receive.
template <typename OnFrame>
[[gnu::flatten]] CFrameCutter::Status CFrameCutter::Feed(std::span<const uint8_t> data, OnFrame&& onFrame) {
    if (m_failed) return Status::TooLarge;
    std::vector<uint8_t> backlog;
    if (!m_pending.empty()) {
        backlog.swap(m_pending);
        backlog.insert(backlog.end(), data.begin(), data.end());
        data = backlog;
    }
    const uint8_t* p = data.data();
    size_t n = data.size();
    constexpr size_t H = CMsgFrame::PACKET_HEADER_SIZE;

    if (!m_cache.empty()) {
        size_t used = 0;
        const Status st = FinishCached(p, n, used, onFrame);
        if (st != Status::Ok || !m_cache.empty()) return st;
        p += used;
        n -= used;
        if (m_stop) return StopAt(p, n);
    }

    while (n >= H) {
        const CMsgFrame::RecvHeader h = CMsgFrame::DecodeRecvHeader(p);
        if (h.length > m_maxBody) return Refuse(h);
        const size_t total = H + static_cast<size_t>(h.length);
        if (n < total) break;
        if (h.length >= CMsgFrame::LARGE_BODY) CMsgFrame::LogLargeRecv(h.msgId, h.length);
        bool more;
        try {
            more = detail::CallFrame(onFrame, h, std::span<const uint8_t>(p + H, h.length));
        } catch (...) {
            KeepPending(p + total, n - total);
            throw;
        }
        p += total;
        n -= total;
        if (!more) [[unlikely]]
            return StopAt(p, n);
    }
    Keep(p, n);
    return Status::Ok;
}

// Kept out of line: it runs at most once per piece, and the frame loop of
// Feed then has a single call of onFrame, which the compiler inlines.
template <typename OnFrame>
[[gnu::noinline]] CFrameCutter::Status CFrameCutter::FinishCached(const uint8_t* p, size_t n, size_t& used,
                                                                  OnFrame& onFrame) {
    constexpr size_t H = CMsgFrame::PACKET_HEADER_SIZE;
    const size_t given = n;
    // Complete the frame begun in an earlier piece: header, then body.
    if (m_cache.size() < H) {
        const size_t take = std::min(H - m_cache.size(), n);
        m_cache.insert(m_cache.end(), p, p + take);
        p += take;
        n -= take;
        if (m_cache.size() < H) return Status::Ok;  // still unfinished: the piece is used up
    }
    const CMsgFrame::RecvHeader h = CMsgFrame::DecodeRecvHeader(m_cache.data());
    if (h.length > m_maxBody) return Refuse(h);
    const size_t total = H + static_cast<size_t>(h.length);
    if (m_cache.capacity() < total) m_cache.reserve(total);
    const size_t take = std::min(total - m_cache.size(), n);
    m_cache.insert(m_cache.end(), p, p + take);
    p += take;
    n -= take;
    if (m_cache.size() < total) return Status::Ok;
    if (h.length >= CMsgFrame::LARGE_BODY) CMsgFrame::LogLargeRecv(h.msgId, h.length);
    bool more;
    try {
        more = detail::CallFrame(onFrame, h, std::span<const uint8_t>(m_cache.data() + H, h.length));
    } catch (...) {
        AfterCachedFrame();
        KeepPending(p, n);
        throw;
    }
    AfterCachedFrame();
    m_stop = !more;
    used = given - n;
    return Status::Ok;
}

}  // namespace CNet
