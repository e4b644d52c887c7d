#include "system/net/CFrameCutter.h"

#include "system/net/CByteBufferPool.h"

namespace CNet {

namespace {
// A cache that once held a huge frame is not kept at that size.
constexpr size_t kKeepCapacity = 1u << 20;
}  // namespace

CFrameCutter::CFrameCutter(uint32_t maxBody) : m_maxBody(maxBody) {}

void CFrameCutter::Reset() {
    m_failed = false;
    std::vector<uint8_t>().swap(m_cache);
    std::vector<uint8_t>().swap(m_pending);
}

CFrameCutter::Status CFrameCutter::Refuse(const CMsgFrame::RecvHeader& h) {
    CMsgFrame::LogRefusedRecv(h.msgId, h.length);
    m_failed = true;
    std::vector<uint8_t>().swap(m_cache);
    std::vector<uint8_t>().swap(m_pending);
    return Status::TooLarge;
}

void CFrameCutter::Keep(const uint8_t* p, size_t n) {
    if (n == 0) return;
    constexpr size_t H = CMsgFrame::PACKET_HEADER_SIZE;
    // The cap was checked before a tail with a whole header gets here.
    if (n >= H) m_cache.reserve(H + CMsgFrame::DecodeRecvHeader(p).length);
    m_cache.assign(p, p + n);
}

void CFrameCutter::KeepPending(const uint8_t* p, size_t n) { m_pending.assign(p, p + n); }

CFrameCutter::Status CFrameCutter::StopAt(const uint8_t* p, size_t n) {
    m_stop = false;
    // p may point into m_pending itself (a stop while cutting kept bytes):
    // Feed moved those out into its own copy first, so this cannot alias.
    KeepPending(p, n);
    return Status::Stopped;
}

void CFrameCutter::AfterCachedFrame() {
    m_cache.clear();
    if (m_cache.capacity() > kKeepCapacity) std::vector<uint8_t>().swap(m_cache);
}

CFrameCutter::Status CFrameCutter::FeedPackages(std::span<const uint8_t> data,
                                                const std::function<void(std::shared_ptr<CDataPackage>)>& onPackage) {
    return Feed(data, [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
        auto pkg = CByteBufferPool::getInstance()->popDp();
        CMsgFrame::FillPackage(*pkg, h, body);
        onPackage(std::move(pkg));
    });
}

}  // namespace CNet
