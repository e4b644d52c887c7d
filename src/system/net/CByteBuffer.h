#pragma once
// Growable message-body buffer shared by the scripts and the connection layer.
// Wire encoding: integers little-endian, floats big-endian, texts as UTF-8
// behind a 1- or 3-byte length, size fields of 1, 3 or 7 bytes.
//
// One position serves reads and writes. A write overwrites at the position and
// extends the length when it runs past the end; after writing a body the
// position stands at its end, so Reset is needed before reading it back.
// Every failure is thrown to the caller (CByteBuffer::Error); nothing here
// catches. Not safe for concurrent use: one owner thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CByteBufferPool;

class CByteBuffer {
public:
    using Bytes = std::vector<uint8_t>;

    // Any failure of a buffer operation.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // A fixed-width read found fewer bytes than it needs.
    class EndOfData : public Error {
    public:
        using Error::Error;
    };

    static constexpr int64_t MAX_LENGTH = 0x7FFFFFFF;  // 2^31 - 1
    static constexpr size_t MAX_TEXT_BYTES = 0xFFFF;   // what the 16-bit length carries

    // Empty, writable and readable.
    CByteBuffer();
    // Exactly these bytes at position 0, readable, not writable. A null
    // pointer gives an empty writable buffer instead.
    CByteBuffer(const uint8_t* data, size_t size);
    explicit CByteBuffer(std::span<const uint8_t> bytes);
    explicit CByteBuffer(std::string_view bytes);
    virtual ~CByteBuffer();

    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Writes, each at the current position.
    void WriteByte(uint32_t v);
    void WriteSByte(int32_t v);
    void WriteShort(int16_t v);
    void WriteUShort(uint16_t v);
    void WriteInt(int32_t v);
    void WriteUInt(uint32_t v);
    void WriteLong2(int64_t v);
    void WriteULong2(uint64_t v);
    // 64-bit values given as decimal texts (script numbers cannot hold every
    // 64-bit integer). Absent writes 0; a text that is not a decimal integer
    // in range throws and writes nothing.
    void WriteLong(std::optional<std::string_view> v);
    void WriteULong(std::optional<std::string_view> v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // Absent, or longer than 65535 UTF-8 bytes, throws and writes nothing.
    void WriteString(std::optional<std::string_view> v);
    void WriteBytes(std::span<const uint8_t> v);
    void WriteBytes(std::string_view v);
    // Returns the bytes written: 1, 3 or 7. Negative throws.
    int32_t WriteSize(int32_t n);

    // Reads, each at the current position. A fixed-width read that finds too
    // few bytes throws EndOfData after consuming what was there.
    uint32_t ReadByte();
    int32_t ReadSByte();
    int16_t ReadShort();
    uint16_t ReadUShort();
    int32_t ReadInt();
    uint32_t ReadUInt();
    int64_t ReadLong2();
    uint64_t ReadULong2();
    std::string ReadLong();
    std::string ReadULong();
    float ReadFloat();
    double ReadDouble();
    // Invalid UTF-8 reads as U+FFFD; a run cut short by the end is returned
    // as far as it goes.
    std::string ReadString();
    // The next n bytes or fewer when the content ends; negative throws.
    Bytes ReadBytes(int32_t n);
    uint32_t ReadSize();

    void Reset() {
        CheckOpen();
        m_position = 0;
    }  // content kept
    void Clear() {
        CheckOpen();
        m_position = 0;
        m_length = 0;
    }  // capacity kept
    // Clear, then WriteBytes(v): the content becomes v, the position its end;
    // throws, changing nothing, on a fixed or closed buffer.
    // Inline for the receive path, which fills one package per frame.
    void Assign(std::span<const uint8_t> v) {
        const size_t n = v.size();
        if (m_readOnly || m_closed || n == 0 || n > m_capacity) [[unlikely]] {
            CheckWritable();  // a refused assign leaves the content as it was
            Clear();
            WriteBytes(v);
            return;
        }
        // The two fields are stored apart (the copy lies between), not as one
        // wide store: a read of either right after would wait on the wide one.
        m_position = n;
        CopyBytesTo(m_data.get(), v.data(), n);
        m_length = n;
    }
    void Close();  // releases the content; every later call throws
    // Reads this buffer's first n bytes (fewer when shorter) from position 0
    // and writes them to dst at dst's position.
    void CopyBytes(CByteBuffer& dst, int32_t n);
    Bytes ToBytes() const;
    int32_t GetSize() const {
        CheckOpen();
        return static_cast<int32_t>(m_position);
    }  // the position, not the length
    void writeNumPos(int32_t offset, int16_t val);
    void Flush();
    // Logs the whole content as one warning: "01,AB," for the bytes 01 AB.
    void BufferToString() const;

    // For the connection layer and tests.
    int32_t GetLength() const {
        CheckOpen();
        return static_cast<int32_t>(m_length);
    }
    size_t GetCapacity() const { return m_capacity; }
    std::span<const uint8_t> View() const;
    bool IsReadOnly() const { return m_readOnly; }
    bool IsClosed() const { return m_closed; }
    void Reserve(size_t capacity);

    // The hexadecimal form BufferToString logs.
    static std::string ToHex(std::span<const uint8_t> bytes);

private:
    friend class CByteBufferPool;

    void CheckOpen() const {
        if (m_closed) [[unlikely]]
            ThrowClosed();
    }
    [[noreturn]] static void ThrowClosed();
    void CheckWritable() const;
    // The write spot for n bytes at the position; grows, zero-fills a gap
    // left by writeNumPos, moves the position and the length.
    uint8_t* PrepareWrite(size_t n) {
        const size_t end = m_position + n;
        if (m_readOnly || m_closed || end > m_capacity || m_position > m_length) [[unlikely]]
            return PrepareWriteSlow(n);
        uint8_t* spot = m_data.get() + m_position;
        m_position = end;
        if (end > m_length) m_length = end;
        return spot;
    }
    uint8_t* PrepareWriteSlow(size_t n);
    // memcpy, with the small sizes of most message bodies done in place by
    // two overlapping fixed-size copies instead of a library call.
    static void CopyBytesTo(uint8_t* dst, const uint8_t* src, size_t n) {
        if (n > 32) {
            std::memcpy(dst, src, n);
        } else if (n >= 16) {
            std::memcpy(dst, src, 16);
            std::memcpy(dst + n - 16, src + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(dst, src, 8);
            std::memcpy(dst + n - 8, src + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(dst, src, 4);
            std::memcpy(dst + n - 4, src + n - 4, 4);
        } else {
            for (size_t i = 0; i < n; ++i) dst[i] = src[i];
        }
    }
    void Write(const void* src, size_t n);
    // n bytes at the position; throws EndOfData after consuming the rest.
    const uint8_t* TakeFixed(size_t n) {
        if (m_closed || m_position + n > m_length) [[unlikely]]
            return TakeFixedSlow(n);
        const uint8_t* p = m_data.get() + m_position;
        m_position += n;
        return p;
    }
    const uint8_t* TakeFixedSlow(size_t n);
    size_t Remaining() const;
    void Grow(size_t needed);

    std::unique_ptr<uint8_t[]> m_data;
    size_t m_capacity = 0;
    size_t m_length = 0;
    size_t m_position = 0;
    bool m_readOnly = false;
    bool m_closed = false;

    // Which pool's free stack holds this buffer (0: none); touched only under
    // that pool's lock, so a buffer returned twice is handed out once.
    uint64_t m_poolTag = 0;
};
