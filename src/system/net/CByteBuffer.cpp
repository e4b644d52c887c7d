/*
 * Holds the content in one heap block described by capacity, length and position. Typed writes ask
 * PrepareWrite for a spot and store into it, and it falls back to PrepareWriteSlow for refusals,
 * growth and gaps. Fixed-width reads take a pointer from TakeFixed, whose slow path reports a
 * closed buffer or missing bytes. The local helpers handle byte order, decimal text and UTF-8
 * repair. The rest checks its arguments before touching the shared position, so a refused argument
 * leaves the buffer as it was.
 */
#include "system/net/CByteBuffer.h"

#include "system/net/CNet/CNetLog.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Appends s as UTF-8, replacing each maximal invalid subpart by U+FFFD (the
// usual best practice, which is also what common decoders produce).
void AppendUtf8Sanitised(std::string& out, const uint8_t* s, size_t n) {
    // Enough for valid text. Repair can need more, because one bad byte becomes three.
    out.reserve(out.size() + n);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        if (b < 0x80) {
            size_t j = i + 1;
            while (j < n && s[j] < 0x80) ++j;
            out.append(reinterpret_cast<const char*>(s + i), j - i);
            i = j;
            continue;
        }
        // The lead byte fixes how many continuation bytes must follow. 80 to BF cannot start a
        // character, and C0, C1 and F5 upwards never occur in valid UTF-8, so each of them is
        // replaced on its own.
        size_t need = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            // A narrower second byte rejects overlong forms: E0 9F would encode a value that fits
            // in two bytes.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        // On a mismatch j stays on the offending byte, which is then examined as a new lead. For
        // E2 82 41 the loop stops at 41, so the output is one U+FFFD followed by "A".
        for (size_t k = 0; k < need; ++k, ++j) {
            const uint8_t lower = k == 0 ? lo : 0x80;
            const uint8_t upper = k == 0 ? hi : 0xBF;
            if (j >= n || s[j] < lower || s[j] > upper) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(s + i), j - i);
        } else {
            out += kReplacement;  // the valid prefix so far counts as one subpart
        }
        i = j;
    }
}

bool IsDotNetSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The magnitude is meaningful only with Ok. After Overflow it holds a partial value, and after
// NotNumber it may not have been set by the parser at all.
enum class Parsed { Ok, NotNumber, Overflow };

// Parses an optionally signed decimal integer with surrounding white space
// into a sign and a 64-bit magnitude.
Parsed ParseDecimal(std::string_view text, bool& negative, uint64_t& magnitude) {
    size_t b = 0, e = text.size();
    while (b < e && IsDotNetSpace(text[b])) ++b;
    while (e > b && IsDotNetSpace(text[e - 1])) --e;
    negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e) return Parsed::NotNumber;
    magnitude = 0;
    bool overflow = false;
    for (size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return Parsed::NotNumber;  // even after an overflow
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so the value never wraps. With 1844674407370955161 so far, a
        // final 5 still fits and gives 2^64 - 1, while a final 6 lowers the quotient to
        // 1844674407370955160 and sets the flag.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    return overflow ? Parsed::Overflow : Parsed::Ok;
}

// Keeps error messages short: at most 64 bytes of the offending text are shown, then "..." marks
// the cut.
std::string Quote(std::string_view text) {
    std::string s = "\"";
    s.append(text.substr(0, 64));
    if (text.size() > 64) s += "...";
    s += '"';
    return s;
}

constexpr bool kLittleHost = std::endian::native == std::endian::little;

template <typename U>
U ByteSwap(U u) {
    // The last branch takes every width other than 2 and 4, so U has to be a 2-, 4- or 8-byte
    // type, as it is for the callers here.
    if constexpr (sizeof(U) == 2)
        return static_cast<U>(__builtin_bswap16(u));
    else if constexpr (sizeof(U) == 4)
        return static_cast<U>(__builtin_bswap32(u));
    else
        return static_cast<U>(__builtin_bswap64(u));
}

template <typename T>
void StoreLE(uint8_t* p, T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    if constexpr (!kLittleHost) u = ByteSwap(u);
    // Copied rather than assigned through a cast pointer, because the position can be at any
    // alignment. 0x1234 ends up as 34 12 on either kind of host.
    std::memcpy(p, &u, sizeof u);
}

template <typename U>
U LoadLE(const uint8_t* p) {
    U u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (!kLittleHost) u = ByteSwap(u);
    return u;
}

template <typename U>
void StoreBE(uint8_t* p, U u) {
    if constexpr (kLittleHost) u = ByteSwap(u);
    std::memcpy(p, &u, sizeof u);
}

template <typename U>
U LoadBE(const uint8_t* p) {
    U u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (kLittleHost) u = ByteSwap(u);
    return u;
}

}  // namespace

CByteBuffer::CByteBuffer() = default;

// The fixed flag is set last, once the content is in place. A size of 0 with a non-null pointer
// allocates nothing but still gives a read-only buffer.
CByteBuffer::CByteBuffer(const uint8_t* data, size_t size) {
    if (!data) return;  // a missing array: empty and writable
    if (size > static_cast<size_t>(MAX_LENGTH)) throw Error("CByteBuffer: content longer than 2147483647 bytes");
    Grow(size);
    if (size) std::memcpy(m_data.get(), data, size);
    m_length = size;
    m_readOnly = true;
}

CByteBuffer::CByteBuffer(std::span<const uint8_t> bytes)
    : CByteBuffer(bytes.data() ? bytes.data() : reinterpret_cast<const uint8_t*>(""), bytes.size()) {}

CByteBuffer::CByteBuffer(std::string_view bytes)
    : CByteBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {}

CByteBuffer::~CByteBuffer() = default;

// --- state checks and raw access ---------------------------------------------

void CByteBuffer::ThrowClosed() { throw Error("CByteBuffer: the buffer is closed"); }

// The closed test comes first, so a closed buffer made over fixed bytes reports that it is closed.
void CByteBuffer::CheckWritable() const {
    CheckOpen();
    if (m_readOnly) throw Error("CByteBuffer: the buffer was made over fixed bytes and cannot be written");
}

// Callers must have checked needed against MAX_LENGTH, since the clamp could otherwise yield less
// than was asked for. Doubling keeps repeated small writes cheap: from 64, a need of 65 gives 128
// and a need of 1000 gives exactly 1000. Earlier pointers and views into the content are invalid
// after growth.
void CByteBuffer::Grow(size_t needed) {
    if (needed <= m_capacity) return;
    size_t cap = std::max<size_t>({needed, m_capacity * 2, 64});
    cap = std::min<size_t>(cap, static_cast<size_t>(MAX_LENGTH));
    auto fresh = std::make_unique_for_overwrite<uint8_t[]>(cap);
    // The old block is released only after the copy, so a failed allocation leaves the buffer
    // unchanged. Bytes beyond the length stay uninitialised.
    if (m_length) std::memcpy(fresh.get(), m_data.get(), m_length);
    m_data = std::move(fresh);
    m_capacity = cap;
}

uint8_t* CByteBuffer::PrepareWriteSlow(size_t n) {
    CheckWritable();
    const size_t end = m_position + n;
    // n is also tested alone because the sum could wrap for a huge n. Nothing has been changed yet
    // when this throws.
    if (n > static_cast<size_t>(MAX_LENGTH) || end > static_cast<size_t>(MAX_LENGTH))
        throw Error("CByteBuffer: a write would pass the length limit of 2147483647 bytes");
    Grow(end);
    // The gap would otherwise expose uninitialised memory or content from before a Clear. With
    // length 4 and a write at 10, bytes 4 to 9 become zero.
    if (m_position > m_length) std::memset(m_data.get() + m_length, 0, m_position - m_length);
    uint8_t* spot = m_data.get() + m_position;
    m_position = end;
    m_length = std::max(m_length, end);
    return spot;
}

// src must not point into this buffer: PrepareWrite may replace the block before the copy reads
// it.
void CByteBuffer::Write(const void* src, size_t n) {
    if (n == 0) {
        CheckWritable();  // an empty write still fails on a fixed or closed buffer
        return;
    }
    std::memcpy(PrepareWrite(n), src, n);
}

// Compares first, because the unsigned difference would wrap to a huge count if the position were
// past the length.
size_t CByteBuffer::Remaining() const { return m_position < m_length ? m_length - m_position : 0; }

const uint8_t* CByteBuffer::TakeFixedSlow(size_t n) {
    CheckOpen();
    const size_t left = Remaining();
    if (left < n) {
        const size_t at = m_position;
        // The leftover bytes count as consumed: with 3 left, ReadInt throws and the position is
        // then at the end. The old position is kept only for the message.
        m_position = std::max(m_position, m_length);
        throw EndOfData("CByteBuffer: end of data: " + std::to_string(n) + " bytes needed at position " +
                        std::to_string(at) + ", " + std::to_string(left) + " left");
    }
    const uint8_t* p = m_data.get() + m_position;
    m_position += n;
    return p;
}

// --- writes ------------------------------------------------------------------

void CByteBuffer::WriteByte(uint32_t v) { *PrepareWrite(1) = static_cast<uint8_t>(v & 0xFF); }
// Keeps the low 8 bits without a range check: -1 is stored as FF and 300 as 2C.
void CByteBuffer::WriteSByte(int32_t v) { *PrepareWrite(1) = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }
void CByteBuffer::WriteShort(int16_t v) { StoreLE(PrepareWrite(2), v); }
void CByteBuffer::WriteUShort(uint16_t v) { StoreLE(PrepareWrite(2), v); }
void CByteBuffer::WriteInt(int32_t v) { StoreLE(PrepareWrite(4), v); }
void CByteBuffer::WriteUInt(uint32_t v) { StoreLE(PrepareWrite(4), v); }
void CByteBuffer::WriteLong2(int64_t v) { StoreLE(PrepareWrite(8), v); }
void CByteBuffer::WriteULong2(uint64_t v) { StoreLE(PrepareWrite(8), v); }

void CByteBuffer::WriteLong(std::optional<std::string_view> v) {
    // Checked before parsing, so an unwritable buffer is reported even when the text is bad too.
    CheckWritable();
    bool negative = false;
    uint64_t magnitude = 0;
    if (v) {
        const Parsed r = ParseDecimal(*v, negative, magnitude);
        if (r == Parsed::NotNumber) throw Error("CByteBuffer.WriteLong: not a decimal integer: " + Quote(*v));
        // The negative side reaches one further: 9223372036854775808 is accepted only with a minus
        // sign.
        const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
        if (r == Parsed::Overflow || magnitude > limit)
            throw Error("CByteBuffer.WriteLong: outside the signed 64-bit range: " + Quote(*v));
    }
    // Two's complement done on the unsigned value, because negating the lowest signed value as
    // int64_t would overflow. A magnitude of 5 with a minus becomes FFFFFFFFFFFFFFFB.
    WriteULong2(negative ? ~magnitude + 1 : magnitude);
}

void CByteBuffer::WriteULong(std::optional<std::string_view> v) {
    CheckWritable();
    bool negative = false;
    uint64_t magnitude = 0;
    if (v) {
        const Parsed r = ParseDecimal(*v, negative, magnitude);
        if (r == Parsed::NotNumber) throw Error("CByteBuffer.WriteULong: not a decimal integer: " + Quote(*v));
        // "-0" is zero; any other negative value is out of range.
        if (r == Parsed::Overflow || (negative && magnitude != 0))
            throw Error("CByteBuffer.WriteULong: outside the unsigned 64-bit range: " + Quote(*v));
    }
    WriteULong2(magnitude);
}

// The bit pattern is stored, so NaN payloads and the sign of zero are kept. 1.0 is written as 3F
// 80 00 00.
void CByteBuffer::WriteFloat(float v) { StoreBE(PrepareWrite(4), std::bit_cast<uint32_t>(v)); }
void CByteBuffer::WriteDouble(double v) { StoreBE(PrepareWrite(8), std::bit_cast<uint64_t>(v)); }

void CByteBuffer::WriteString(std::optional<std::string_view> v) {
    CheckWritable();
    if (!v) throw Error("CByteBuffer.WriteString: the text is absent");
    const size_t n = v->size();
    if (n > MAX_TEXT_BYTES)
        throw Error("CByteBuffer.WriteString: the text has " + std::to_string(n) +
                    " UTF-8 bytes; a text holds at most 65535");
    // 0xFF in the first byte announces a 16-bit length, so the one-byte form ends at 254. A text
    // of 255 bytes starts with FF FF 00.
    const size_t prefix = n <= 254 ? 1 : 3;
    // Prefix and text are reserved together, so a write that fails for space leaves no lone prefix
    // behind.
    uint8_t* p = PrepareWrite(prefix + n);
    if (prefix == 1) {
        p[0] = static_cast<uint8_t>(n);
    } else {
        p[0] = 0xFF;
        StoreLE(p + 1, static_cast<uint16_t>(n));
    }
    if (n) std::memcpy(p + prefix, v->data(), n);
}

void CByteBuffer::WriteBytes(std::span<const uint8_t> v) { Write(v.data(), v.size()); }

void CByteBuffer::WriteBytes(std::string_view v) { Write(v.data(), v.size()); }

int32_t CByteBuffer::WriteSize(int32_t n) {
    CheckWritable();
    if (n < 0) throw Error("CByteBuffer.WriteSize: a size cannot be negative (" + std::to_string(n) + ")");
    if (n <= 254) {
        *PrepareWrite(1) = static_cast<uint8_t>(n);
        return 1;
    }
    // Stops at 65534 because FFFF in the 16-bit field announces the 32-bit form. 300 becomes FF 2C
    // 01, and 65535 becomes FF FF FF FF FF 00 00. WriteString has no third form, so the two
    // encodings differ at 65535.
    if (n <= 65534) {
        uint8_t* p = PrepareWrite(3);
        p[0] = 0xFF;
        StoreLE(p + 1, static_cast<uint16_t>(n));
        return 3;
    }
    uint8_t* p = PrepareWrite(7);
    p[0] = p[1] = p[2] = 0xFF;
    StoreLE(p + 3, static_cast<uint32_t>(n));
    return 7;
}

// --- reads -------------------------------------------------------------------

uint32_t CByteBuffer::ReadByte() { return *TakeFixed(1); }
// The cast to int8_t restores the sign: FF reads as -1.
int32_t CByteBuffer::ReadSByte() { return static_cast<int8_t>(*TakeFixed(1)); }
int16_t CByteBuffer::ReadShort() { return static_cast<int16_t>(LoadLE<uint16_t>(TakeFixed(2))); }
uint16_t CByteBuffer::ReadUShort() { return LoadLE<uint16_t>(TakeFixed(2)); }
int32_t CByteBuffer::ReadInt() { return static_cast<int32_t>(LoadLE<uint32_t>(TakeFixed(4))); }
uint32_t CByteBuffer::ReadUInt() { return LoadLE<uint32_t>(TakeFixed(4)); }
int64_t CByteBuffer::ReadLong2() { return static_cast<int64_t>(LoadLE<uint64_t>(TakeFixed(8))); }
uint64_t CByteBuffer::ReadULong2() { return LoadLE<uint64_t>(TakeFixed(8)); }
std::string CByteBuffer::ReadLong() { return std::to_string(ReadLong2()); }
std::string CByteBuffer::ReadULong() { return std::to_string(ReadULong2()); }
float CByteBuffer::ReadFloat() { return std::bit_cast<float>(LoadBE<uint32_t>(TakeFixed(4))); }
double CByteBuffer::ReadDouble() { return std::bit_cast<double>(LoadBE<uint64_t>(TakeFixed(8))); }

// A missing length throws EndOfData, but a body shorter than its length does not. Unlike in
// ReadSize, FFFF here is a plain length of 65535.
std::string CByteBuffer::ReadString() {
    size_t n = *TakeFixed(1);
    if (n == 0xFF) n = LoadLE<uint16_t>(TakeFixed(2));
    const size_t take = std::min(n, Remaining());
    std::string out;
    AppendUtf8Sanitised(out, m_data.get() + m_position, take);
    m_position += take;
    return out;
}

CByteBuffer::Bytes CByteBuffer::ReadBytes(int32_t n) {
    CheckOpen();
    if (n < 0) throw Error("CByteBuffer.ReadBytes: negative count " + std::to_string(n));
    const size_t take = std::min(static_cast<size_t>(n), Remaining());
    // Copied before the position moves, so a failed allocation consumes nothing.
    Bytes out(m_data.get() + m_position, m_data.get() + m_position + take);
    m_position += take;
    return out;
}

// Mirrors WriteSize, reading a wider field only when the narrower one is all ones. The result is
// unsigned and can exceed what WriteSize accepts, so callers should bound it before using it as a
// count.
uint32_t CByteBuffer::ReadSize() {
    const uint32_t b = *TakeFixed(1);
    if (b != 0xFF) return b;
    const uint32_t u = LoadLE<uint16_t>(TakeFixed(2));
    if (u != 0xFFFF) return u;
    return LoadLE<uint32_t>(TakeFixed(4));
}

// --- other operations ----------------------------------------------------------

void CByteBuffer::Close() {
    m_data.reset();
    // With zero capacity and length the bookkeeping matches the released block. Closing twice is
    // harmless, and nothing reopens the buffer.
    m_capacity = m_length = m_position = 0;
    m_closed = true;
}

void CByteBuffer::CopyBytes(CByteBuffer& dst, int32_t n) {
    CheckOpen();
    if (n < 0) throw Error("CByteBuffer.CopyBytes: negative count " + std::to_string(n));
    const size_t take = std::min(static_cast<size_t>(n), m_length);
    // The position is set to the end of the copied part, wherever it stood before. When dst is
    // this buffer, that is also where the copy lands: with 10 bytes and n = 4, bytes 0 to 3
    // overwrite 4 to 7 and the position ends at 8.
    m_position = take;
    if (&dst == this) {
        // The temporary is needed because Write may grow the buffer and free the block being
        // copied from.
        const Bytes copy(m_data.get(), m_data.get() + take);
        dst.Write(copy.data(), copy.size());
        return;
    }
    dst.Write(m_data.get(), take);
}

CByteBuffer::Bytes CByteBuffer::ToBytes() const {
    CheckOpen();
    return Bytes(m_data.get(), m_data.get() + m_length);
}

void CByteBuffer::writeNumPos(int32_t offset, int16_t val) {
    CheckWritable();
    if (offset < 0) throw Error("CByteBuffer.writeNumPos: negative offset " + std::to_string(offset));
    // Added in 64 bits, since an offset near the int32_t maximum would overflow.
    if (static_cast<int64_t>(offset) + 2 > MAX_LENGTH)
        throw Error("CByteBuffer.writeNumPos: offset " + std::to_string(offset) + " passes the length limit");
    // The old position is not restored. It ends at offset + 2, so later writes continue there and
    // GetSize reports that value.
    m_position = static_cast<size_t>(offset);
    WriteShort(val);
}

// Nothing is held back for later writing, so only the closed check remains.
void CByteBuffer::Flush() { CheckOpen(); }

void CByteBuffer::BufferToString() const { CNet::CNetLog::Warning(ToHex(View())); }

// Covers the whole content whatever the position. The span points into the block, so growth or
// Close invalidates it.
std::span<const uint8_t> CByteBuffer::View() const {
    CheckOpen();
    return {m_data.get(), m_length};
}

// Never shrinks, and is allowed on a read-only buffer because the content stays the same. The
// doubling in Grow applies: from 64, asking for 100 gives 128.
void CByteBuffer::Reserve(size_t capacity) {
    CheckOpen();
    if (capacity > static_cast<size_t>(MAX_LENGTH)) throw Error("CByteBuffer.Reserve: more than 2147483647 bytes");
    Grow(capacity);
}

std::string CByteBuffer::ToHex(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    // Three characters a byte, including a comma after the last; no bytes give an empty text.
    s.resize(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        s[i * 3] = digits[bytes[i] >> 4];
        s[i * 3 + 1] = digits[bytes[i] & 0xF];
        s[i * 3 + 2] = ',';
    }
    return s;
}
