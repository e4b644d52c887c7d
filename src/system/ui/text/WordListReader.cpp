#include "system/ui/text/WordListReader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <string_view>

namespace {
bool Starts(std::string_view b, std::string_view mark) { return b.substr(0, mark.size()) == mark; }
}  // namespace

WordListReader::WordListReader(std::string bytes, size_t chunkBytes)
    : m_bytes(std::move(bytes)), m_chunk(chunkBytes > 0 ? chunkBytes : 1) {
    using namespace std::string_view_literals;
    const std::string_view b = m_bytes;
    // UTF-32 LE's mark begins like UTF-16 LE's: test it first.
    const char* encoding = "UTF-8";
    size_t mark = 0;
    if (Starts(b, "\xFF\xFE\x00\x00"sv))
        encoding = "UTF-32LE", mark = 4;
    else if (Starts(b, "\x00\x00\xFE\xFF"sv))
        encoding = "UTF-32BE", mark = 4;
    else if (Starts(b, "\xFF\xFE"sv))
        encoding = "UTF-16LE", mark = 2;
    else if (Starts(b, "\xFE\xFF"sv))
        encoding = "UTF-16BE", mark = 2;
    else if (Starts(b, "\xEF\xBB\xBF"sv))
        mark = 3;
    m_bytePos = mark;
    // ICU's converters replace malformed input with U+FFFD, also across chunks.
    UErrorCode err = U_ZERO_ERROR;
    m_conv = ucnv_open(encoding, &err);
    if (U_FAILURE(err)) m_conv = nullptr;
}

WordListReader::~WordListReader() {
    if (m_conv) ucnv_close(m_conv);
}

bool WordListReader::DecodeMore() {
    if (!m_conv || m_bytePos >= m_bytes.size()) return false;
    // Keep only what is still unread.
    m_text.erase(0, m_pos);
    m_pos = 0;
    const size_t n = std::min(m_chunk, m_bytes.size() - m_bytePos);
    const char* source = m_bytes.data() + m_bytePos;
    const char* sourceLimit = source + n;
    const bool flush = m_bytePos + n >= m_bytes.size();
    for (;;) {
        // A byte gives at most one unit, and bytes held back from the last
        // chunk at most one each: room for all of them, plus slack.
        const size_t before = m_text.size();
        m_text.resize(before + n + 8);
        UChar* target = reinterpret_cast<UChar*>(m_text.data() + before);
        UChar* targetLimit = reinterpret_cast<UChar*>(m_text.data() + m_text.size());
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(m_conv, &target, targetLimit, &source, sourceLimit, nullptr, flush, &err);
        m_text.resize(static_cast<size_t>(reinterpret_cast<char16_t*>(target) - m_text.data()));
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(err)) {
            // Nothing sensible follows a converter failure: stop reading.
            m_bytePos = m_bytes.size();
            return !m_text.empty();
        }
        break;
    }
    m_bytePos += n;
    return true;
}

std::optional<std::u16string> WordListReader::ReadLine() {
    size_t scanned = 0;  // units after m_pos already searched
    for (;;) {
        const size_t end = m_text.find_first_of(u"\r\n", m_pos + scanned);
        if (end == std::u16string::npos) {
            scanned = m_text.size() - m_pos;
            if (DecodeMore()) continue;
            break;
        }
        // Offsets from m_pos: decoding moves the unread text to the front.
        const size_t rel = end - m_pos;
        // A CR at the end of what is decoded may be the first half of CR LF.
        if (m_text[end] == u'\r' && end + 1 == m_text.size() && DecodeMore()) {
            scanned = rel;
            continue;
        }
        const size_t at = m_pos + rel;
        std::u16string line = m_text.substr(m_pos, rel);
        m_pos = at + 1;
        if (m_text[at] == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') ++m_pos;
        return line;
    }
    if (m_pos >= m_text.size()) return std::nullopt;
    std::u16string line = m_text.substr(m_pos);
    m_pos = m_text.size();
    return line;
}
