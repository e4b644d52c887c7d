#include "system/archive/UtilityLZMA.h"

#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/AtomicFile.h"

namespace {

constexpr uint8_t kProperties = 0x5D;           // lc 3, lp 0, pb 2
constexpr uint32_t kDictionarySize = 1u << 22;  // 4 MiB
constexpr size_t kHeaderSize = 13;
constexpr size_t kChunk = 1 << 16;
// The decoder reserves the dictionary the header declares (up to 4 GiB).
// This is far above what our own files (4 MiB) and xz -9 (64 MiB) use.
constexpr uint64_t kDecoderMemoryLimit = uint64_t{128} << 20;

std::string LzmaText(lzma_ret ret) {
    switch (ret) {
        case LZMA_MEM_ERROR:
            return "out of memory";
        case LZMA_MEMLIMIT_ERROR:
            return "the LZMA dictionary needs more than the decoder's memory limit of " +
                   std::to_string(kDecoderMemoryLimit >> 20) + " MiB";
        case LZMA_FORMAT_ERROR:
            return "not an LZMA-alone stream";
        case LZMA_OPTIONS_ERROR:
            return "unsupported LZMA properties";
        case LZMA_DATA_ERROR:
            return "damaged LZMA data";
        case LZMA_BUF_ERROR:
            return "LZMA data ends too early";
        default:
            return "LZMA error " + std::to_string(static_cast<int>(ret));
    }
}

// Output replaces the target only once everything is written.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) : m_file(path) {
        if (!m_file.IsOpen()) throw std::runtime_error(m_file.Error());
    }

    void Write(const uint8_t* data, size_t size) {
        if (!m_file.Append(data, size)) throw std::runtime_error(m_file.Error());
    }

    void Commit() {
        std::string error;
        if (!m_file.Commit(&error)) throw std::runtime_error(error);
    }

private:
    engine::AtomicFile m_file;
};

struct Stream {
    lzma_stream s = LZMA_STREAM_INIT;
    ~Stream() { lzma_end(&s); }
};

// Runs the coder over all of input, writing everything it produces.
void Pump(lzma_stream& s, std::span<const uint8_t> input, OutputFile& out) {
    uint8_t buffer[kChunk];
    s.next_in = input.data();
    s.avail_in = input.size();
    for (;;) {
        s.next_out = buffer;
        s.avail_out = sizeof buffer;
        const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
        out.Write(buffer, sizeof buffer - s.avail_out);
        if (ret == LZMA_STREAM_END) return;
        // liblzma answers LZMA_BUF_ERROR once truncated data stops making progress.
        if (ret != LZMA_OK) throw std::runtime_error(LzmaText(ret));
    }
}

}  // namespace

void UtilityLZMA::Compress(std::span<const uint8_t> bytes, const std::string& outputPath) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) throw std::runtime_error("LZMA preset unavailable");
    options.dict_size = kDictionarySize;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // Known size and no end marker: the length goes into the header.
    const uint64_t size = bytes.size();
    options.ext_flags = 0;
    options.ext_size_low = static_cast<uint32_t>(size);
    options.ext_size_high = static_cast<uint32_t>(size >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    Stream stream;
    const lzma_ret ret = lzma_raw_encoder(&stream.s, filters);
    if (ret != LZMA_OK) throw std::runtime_error(LzmaText(ret));

    uint8_t header[kHeaderSize] = {kProperties};
    for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<uint8_t>(kDictionarySize >> (8 * i));
    for (int i = 0; i < 8; ++i) header[5 + i] = static_cast<uint8_t>(size >> (8 * i));

    OutputFile out(outputPath);
    out.Write(header, sizeof header);
    Pump(stream.s, bytes, out);
    out.Commit();
}

void UtilityLZMA::Decompress(std::span<const uint8_t> bytes, const std::string& outputPath) {
    if (bytes.size() < kHeaderSize) throw std::runtime_error("LZMA-alone data is shorter than its header");
    Stream stream;
    // The alone decoder reads the header itself: a known length (with or
    // without end marker) or all ones with an end marker.
    const lzma_ret ret = lzma_alone_decoder(&stream.s, kDecoderMemoryLimit);
    if (ret != LZMA_OK) throw std::runtime_error(LzmaText(ret));
    OutputFile out(outputPath);
    Pump(stream.s, bytes, out);
    out.Commit();
}
