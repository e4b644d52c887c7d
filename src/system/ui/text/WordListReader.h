#pragma once
// Reads a downloaded or shipped word list as text lines: UTF-8 unless a
// byte-order mark names UTF-16 or UTF-32 (either byte order); lines end at
// CR, LF or CR LF. Malformed sequences read as U+FFFD, so no line ever
// holds half a character.

#include <optional>
#include <string>
#include <string_view>

class WordListReader {
public:
    explicit WordListReader(std::string_view bytes);
    // The next line (without its ending), none at the end of the text.
    std::optional<std::u16string> ReadLine();

private:
    std::u16string m_text;
    size_t m_pos = 0;
};
