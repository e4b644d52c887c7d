#pragma once
// Frame layouts of the game-server connection, both directions, all fields
// little-endian, no encryption, compression or checksum:
//   to the server:   serial u32, message id u32, body length u16, body
//   from the server: serial u32, message id u32, body length u32, body
// plus the bodies of the connection-state entries queued for the scripts.
// Nothing here touches the engine or Lua: the network thread uses it.

#include "system/net/CByteBuffer.h"
#include "system/net/CDataPackage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace CNet {

// Key of a received entry, the number the scripts' HandleSocketData gets.
enum CONNECT_TYPE : int32_t {
    ING = 100,   // connect progress; body: u16 CONNECT_STATE
    MSG = 101,   // a received frame
    LOSE = 102,  // the system closed the connection; body: u16 LOSE_DIS, address text, i32 port
};

enum class CONNECT_STATE : uint16_t {
    CON_SUCC = 0,
    CON_FAIL = 1,
    CON_TIMEOUT = 2,
    LOSE_EXC = 0,  // never sent
    LOSE_DIS = 1,
};

class CMsgFrame {
public:
    static constexpr int32_t SEND_HEADER_SIZE = 10;
    static constexpr int32_t PACKET_HEADER_SIZE = 12;
    static constexpr uint32_t MAX_SEND_BODY = 0xFFFF;             // the 16-bit length field
    static constexpr uint32_t MAX_RECV_BODY = 16u * 1024 * 1024;  // larger bodies are refused
    static constexpr uint32_t LARGE_BODY = 30u * 1024;            // logged, still sent or delivered
    static constexpr uint32_t HEARTBEAT_ID = 10099;

    struct SendHeader {
        uint32_t serial = 0;
        uint32_t msgId = 0;
        uint16_t length = 0;
    };
    struct RecvHeader {
        uint32_t serial = 0;
        uint32_t msgId = 0;
        uint32_t length = 0;
    };

    static void EncodeSendHeader(uint8_t* out, const SendHeader& h);
    static SendHeader DecodeSendHeader(const uint8_t* in);
    static void EncodeRecvHeader(uint8_t* out, const RecvHeader& h);
    static RecvHeader DecodeRecvHeader(const uint8_t* in) {
        auto u32 = [](const uint8_t* p) {
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        };
        return {u32(in), u32(in + 4), u32(in + 8)};
    }

    // Frames the whole content of body (GetLength, not the position, so a
    // body back-patched with writeNumPos goes out complete) into a buffer
    // taken from the pool. The serial is taken from serialCounter only when
    // the frame is built. A body over 65535 bytes is refused: logged, nothing
    // taken, nullptr returned. 30720 bytes or more are logged and still framed.
    // body's position ends after its last byte.
    static std::shared_ptr<CByteBuffer> BuildSendFrame(std::atomic<uint32_t>& serialCounter, uint32_t msgId,
                                                       CByteBuffer& body);
    // The same into dst at its position, with a given serial; throws
    // CByteBuffer::Error for a body over 65535 bytes.
    static void WriteSendFrame(CByteBuffer& dst, uint32_t serial, uint32_t msgId, CByteBuffer& body);

    // A received frame into a package: header fields set, body written, the
    // package positioned at the body's end (delivery rewinds it).
    // Inline: it runs once per received frame, and an out-of-line call costs
    // more than the copy of a small body.
    static void FillPackage(CDataPackage& pkg, const RecvHeader& h, std::span<const uint8_t> body) {
        pkg.serialno = h.serial;
        pkg.servantname = h.msgId;
        pkg.size = h.length;
        pkg.Assign(body);
    }

    // A connection-state entry's body: the state as u16, then, for a LOSE
    // entry, the address text and the port as i32.
    static void WriteStateBody(CByteBuffer& body, CONNECT_STATE state,
                               std::optional<std::string_view> address = std::nullopt, int32_t port = 0);

    // The log lines of oversized bodies.
    static void LogLargeSend(uint32_t msgId, uint32_t length);
    static void LogLargeRecv(uint32_t msgId, uint32_t length);
    static void LogRefusedSend(uint32_t msgId, uint64_t length);
    static void LogRefusedRecv(uint32_t msgId, uint32_t length);
};

}  // namespace CNet
