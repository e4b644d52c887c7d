/*
 * Packs and unpacks frame headers byte by byte and builds outgoing frames. BuildSendFrame checks
 * the body size, takes a pooled buffer and a serial, then lets WriteSendFrame put header and body
 * into it. Connection-state bodies and the log lines for oversized bodies are written here too.
 */
#include "system/net/CMsgFrame.h"

#include "system/net/CNet/CNetLog.h"
#include "system/net/CByteBufferPool.h"

#include <string>

namespace CNet {

namespace {

// Shifting fixes the byte order whatever the host's: 10099 (0x2773) is stored as 73 27 00 00.
void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Each byte is widened before the shift; left as a promoted int, a byte of 0x80 or more shifted by
// 24 would run into the sign bit.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Fills exactly SEND_HEADER_SIZE bytes at out: two 32-bit fields, then the 16-bit length at
// offsets 8 and 9.
void CMsgFrame::EncodeSendHeader(uint8_t* out, const SendHeader& h) {
    Put32(out, h.serial);
    Put32(out + 4, h.msgId);
    out[8] = static_cast<uint8_t>(h.length);
    out[9] = static_cast<uint8_t>(h.length >> 8);
}

CMsgFrame::SendHeader CMsgFrame::DecodeSendHeader(const uint8_t* in) {
    return {Get32(in), Get32(in + 4), static_cast<uint16_t>(in[8] | (in[9] << 8))};
}

void CMsgFrame::EncodeRecvHeader(uint8_t* out, const RecvHeader& h) {
    Put32(out, h.serial);
    Put32(out + 4, h.msgId);
    Put32(out + 8, h.length);
}

void CMsgFrame::WriteSendFrame(CByteBuffer& dst, uint32_t serial, uint32_t msgId, CByteBuffer& body) {
    const auto n = static_cast<uint32_t>(body.GetLength());
    // Checked before the first write, so a throw leaves dst untouched, and the narrowing to 16
    // bits below cannot lose anything.
    if (n > MAX_SEND_BODY)
        throw CByteBuffer::Error("CMsgFrame: body of " + std::to_string(n) +
                                 " bytes exceeds the 65535 a frame carries");
    uint8_t header[SEND_HEADER_SIZE];
    EncodeSendHeader(header, {serial, msgId, static_cast<uint16_t>(n)});
    dst.WriteBytes(std::span<const uint8_t>(header, sizeof header));
    if (n >= LARGE_BODY) LogLargeSend(msgId, n);
    body.CopyBytes(dst, static_cast<int32_t>(n));
}

std::shared_ptr<CByteBuffer> CMsgFrame::BuildSendFrame(std::atomic<uint32_t>& serialCounter, uint32_t msgId,
                                                       CByteBuffer& body) {
    const auto n = static_cast<uint32_t>(body.GetLength());
    // Refusing before the pool and the counter are touched means a refused body leaves no gap in
    // the serials.
    if (n > MAX_SEND_BODY) {
        LogRefusedSend(msgId, n);
        return nullptr;
    }
    auto frame = CByteBufferPool::getInstance()->popByteBuffer();
    frame->Clear();
    // Room for the whole frame at once: a 100-byte body reserves 110.
    frame->Reserve(SEND_HEADER_SIZE + n);
    // fetch_add returns the old value, so a counter at 5 gives serial 5 and moves to 6; being
    // atomic, it gives concurrent senders different serials.
    WriteSendFrame(*frame, serialCounter.fetch_add(1), msgId, body);
    return frame;
}

void CMsgFrame::WriteStateBody(CByteBuffer& body, CONNECT_STATE state, std::optional<std::string_view> address,
                               int32_t port) {
    body.WriteUShort(static_cast<uint16_t>(state));
    // Without an address the body ends after the two state bytes. An empty but present address
    // still writes its string and the port.
    if (!address) return;
    body.WriteString(*address);
    body.WriteInt(port);
}

void CMsgFrame::LogLargeSend(uint32_t msgId, uint32_t length) {
    CNet::CNetLog::Error("发协议：" + std::to_string(msgId) + " 数据包大于30K:" + std::to_string(length));
}

void CMsgFrame::LogLargeRecv(uint32_t msgId, uint32_t length) {
    CNet::CNetLog::Error("收协议：" + std::to_string(msgId) + " 数据包大于30K:" + std::to_string(length));
}

void CMsgFrame::LogRefusedSend(uint32_t msgId, uint64_t length) {
    CNet::CNetLog::Error("发协议：" + std::to_string(msgId) + " 数据包超过65535字节，未发送:" + std::to_string(length));
}

void CMsgFrame::LogRefusedRecv(uint32_t msgId, uint32_t length) {
    CNet::CNetLog::Error("收协议：" + std::to_string(msgId) +
                         " 数据包超过16777216字节，断开连接:" + std::to_string(length));
}

}  // namespace CNet
