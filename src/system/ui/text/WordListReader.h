#pragma once
// Reads a downloaded or shipped word list as text lines: UTF-8 unless a
// byte-order mark names UTF-16 or UTF-32 (either byte order); lines end at
// CR, LF or CR LF. Malformed sequences read as U+FFFD, so no line ever
// holds half a character. The bytes are decoded a chunk at a time as lines
// are asked for, so reading a long list a few hundred lines a frame costs
// each frame only its own lines.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct UConverter;

class WordListReader {
public:
    static constexpr size_t kChunkBytes = 16 * 1024;

    explicit WordListReader(std::string bytes, size_t chunkBytes = kChunkBytes);
    ~WordListReader();
    WordListReader(const WordListReader&) = delete;
    WordListReader& operator=(const WordListReader&) = delete;

    // The next line (without its ending), none at the end of the text.
    std::optional<std::u16string> ReadLine();

private:
    // Decodes the next chunk into m_text; false when the bytes are used up.
    bool DecodeMore();

    std::string m_bytes;
    size_t m_bytePos = 0;
    size_t m_chunk;
    UConverter* m_conv = nullptr;
    std::u16string m_text;  // decoded, from m_pos not yet read
    size_t m_pos = 0;
};
