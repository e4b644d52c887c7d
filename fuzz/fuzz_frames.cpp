// libFuzzer target for the untrusted input of the server connection: the
// frame cutter over a byte stream cut into pieces chosen by the input, checked
// against a plain reference cutter, and the byte buffer's reads over the same
// bytes. The cutter is driven the ways the connection drives it: frames to a
// callback that may throw (the rest stays for the next piece), packages from
// the pool (FeedPackages, what the socket uses), and Reset in mid-stream.
// Any crash, sanitizer report or disagreement is a finding.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_frames
//   build/fuzz/fuzz/fuzz_frames -max_total_time=30 fuzz/corpus/frames

#include "system/net/CByteBuffer.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CDataPackage.h"
#include "system/net/CFrameCutter.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using CNet::CFrameCutter;
using CNet::CMsgFrame;

struct Frame {
    uint32_t serial, msgId;
    std::vector<uint8_t> body;
    bool operator==(const Frame&) const = default;
};

// Append everything, take whole frames off the front.
struct Reference {
    explicit Reference(uint32_t c) : cap(c) {}
    uint32_t cap;
    std::vector<uint8_t> cache;
    bool failed = false;
    std::vector<Frame> frames;
    void Feed(std::span<const uint8_t> piece) {
        if (failed) return;
        cache.insert(cache.end(), piece.begin(), piece.end());
        while (cache.size() >= 12) {
            const CMsgFrame::RecvHeader h = CMsgFrame::DecodeRecvHeader(cache.data());
            if (h.length > cap) {
                failed = true;
                cache.clear();
                return;
            }
            if (cache.size() < 12 + static_cast<uint64_t>(h.length)) return;
            frames.push_back({h.serial, h.msgId, {cache.begin() + 12, cache.begin() + 12 + h.length}});
            cache.erase(cache.begin(), cache.begin() + 12 + h.length);
        }
    }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Thrown {};

void FuzzCutter(const uint8_t* data, size_t size) {
    if (size < 3) return;
    // Small caps make the refusal reachable; 0 selects the real one.
    const uint32_t cap = data[0] % 4 == 0 ? CMsgFrame::MAX_RECV_BODY : 1u + data[0];
    uint32_t seed = data[1] | 1u;
    // How the cutter is driven: bit 0 packages from the pool, bit 1 a callback
    // that throws now and then, bit 2 a Reset after some pieces.
    const uint8_t mode = data[2];
    data += 3;
    size -= 3;
    const bool packages = mode & 1, throws = mode & 2, resets = mode & 4;

    CFrameCutter cutter(cap);
    Reference ref(cap);
    std::vector<Frame> got;
    bool failed = false;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto onFrame = [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
        Check(h.length == body.size());
        got.push_back({h.serial, h.msgId, {body.begin(), body.end()}});
        if (throws && next() % 3 == 0) throw Thrown{};
    };
    auto onPackage = [&](std::shared_ptr<CDataPackage> pkg) {
        const CByteBuffer::Bytes bytes = pkg->ToBytes();
        Check(bytes.size() == pkg->size);
        got.push_back({pkg->serialno, pkg->servantname, {bytes.begin(), bytes.end()}});
        CByteBufferPool::getInstance()->pushDp(std::move(pkg));
        if (throws && next() % 3 == 0) throw Thrown{};
    };
    // One call; a throw leaves the rest of the piece for the next call.
    auto feed = [&](std::span<const uint8_t> piece) {
        try {
            const auto status = packages ? cutter.FeedPackages(piece, onPackage) : cutter.Feed(piece, onFrame);
            failed = status == CFrameCutter::Status::TooLarge;
            return true;
        } catch (const Thrown&) {
            return false;
        }
    };
    auto drain = [&] {
        while (!feed({})) {}
    };
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min(size - at, static_cast<size_t>(next() % 97));
        const std::span<const uint8_t> piece(data + at, n);
        at += n;
        ref.Feed(piece);
        if (!feed(piece)) drain();
        if (resets && next() % 5 == 0) {
            // Whatever was delivered stays; both start afresh.
            Check(got == ref.frames);
            cutter.Reset();
            ref = Reference(cap);
            got.clear();
            failed = false;
            Check(cutter.Buffered() == 0 && !cutter.Failed());
        }
    }
    Check(got == ref.frames);
    Check(failed == ref.failed);
    if (!failed) Check(cutter.Buffered() == ref.cache.size());
}

void FuzzReads(const uint8_t* data, size_t size) {
    CByteBuffer b(std::span<const uint8_t>(data, size));
    for (size_t i = 0; i < size && i < 64; ++i) {
        const int32_t before = b.GetSize();
        try {
            switch (data[i] % 12) {
                case 0:
                    b.ReadByte();
                    break;
                case 1:
                    b.ReadSByte();
                    break;
                case 2:
                    b.ReadShort();
                    break;
                case 3:
                    b.ReadUShort();
                    break;
                case 4:
                    b.ReadInt();
                    break;
                case 5:
                    b.ReadLong();
                    break;
                case 6:
                    b.ReadULong();
                    break;
                case 7:
                    b.ReadFloat();
                    break;
                case 8:
                    b.ReadDouble();
                    break;
                case 9:
                    b.ReadString();
                    break;
                case 10:
                    b.ReadSize();
                    break;
                case 11:
                    b.ReadBytes(data[i] >> 4);
                    break;
            }
        } catch (const CByteBuffer::Error&) {
            Check(b.GetSize() == static_cast<int32_t>(size));  // a short read consumes the rest
        }
        Check(b.GetSize() >= before && b.GetSize() <= static_cast<int32_t>(size));
    }
    // What a text read returns is valid UTF-8 and survives a write and a read.
    b.Reset();
    try {
        const std::string text = b.ReadString();
        CByteBuffer w;
        w.WriteString(text);
        w.Reset();
        Check(w.ReadString() == text);
    } catch (const CByteBuffer::Error&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        CNet::CNetLog::SetSink([](CNet::CNetLog::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;
    FuzzCutter(data, size);
    FuzzReads(data, size);
    return 0;
}
