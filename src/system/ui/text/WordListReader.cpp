#include "system/ui/text/WordListReader.h"

#include <unicode/ucnv.h>

#include "toolkit/TextPrinter.h"

namespace {

// Through ICU's converters: they replace malformed input with U+FFFD.
std::u16string Convert(std::string_view bytes, const char* encoding) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(encoding, &err);
    if (U_FAILURE(err)) return {};
    std::u16string out(bytes.size() + 1, u'\0');
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

bool Starts(std::string_view b, std::string_view mark) { return b.substr(0, mark.size()) == mark; }

}  // namespace

WordListReader::WordListReader(std::string_view b) {
    using namespace std::string_view_literals;
    // UTF-32 LE's mark begins like UTF-16 LE's: test it first.
    if (Starts(b, "\xFF\xFE\x00\x00"sv))
        m_text = Convert(b.substr(4), "UTF-32LE");
    else if (Starts(b, "\x00\x00\xFE\xFF"sv))
        m_text = Convert(b.substr(4), "UTF-32BE");
    else if (Starts(b, "\xFF\xFE"sv))
        m_text = Convert(b.substr(2), "UTF-16LE");
    else if (Starts(b, "\xFE\xFF"sv))
        m_text = Convert(b.substr(2), "UTF-16BE");
    else if (Starts(b, "\xEF\xBB\xBF"sv))
        m_text = Convert(b.substr(3), "UTF-8");
    else
        m_text = Convert(b, "UTF-8");
}

std::optional<std::u16string> WordListReader::ReadLine() {
    if (m_pos >= m_text.size()) return std::nullopt;
    const size_t end = m_text.find_first_of(u"\r\n", m_pos);
    if (end == std::u16string::npos) {
        std::u16string line = m_text.substr(m_pos);
        m_pos = m_text.size();
        return line;
    }
    std::u16string line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    if (m_text[end] == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') ++m_pos;
    return line;
}
