/*
 * Guards and performs the reading of archive entries through libzip. CheckLimits judges declared
 * sizes before any data is inflated, and EntryReader then holds the data to those sizes, so the
 * two only work as a pair. CheckEntryName, IsLinkEntry and ConfinedTarget decide whether and where
 * an entry may land; WriteEntryFile does not repeat these checks, so callers must run them first.
 * The limits are process-wide atomics, and errors leave as Failure or its subclass Refused.
 */
#include "system/archive/ZipSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "engine/AtomicFile.h"
#include "system/archive/SafeName.h"

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> g_entryBytes{ZipSupport::Limits{}.entryBytes};
std::atomic<uint64_t> g_archiveBytes{ZipSupport::Limits{}.archiveBytes};
std::atomic<uint64_t> g_ratio{ZipSupport::Limits{}.ratio};

zip_stat_t StatOf(zip_t* za, zip_uint64_t index) {
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0) throw ZipSupport::Failure(zip_strerror(za));
    // libzip marks in valid which fields it filled in; without both sizes the limits could not be
    // judged.
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        throw ZipSupport::Failure("entry " + std::to_string(index) + " declares no size");
    return st;
}

std::string NameOf(const zip_stat_t& st) {
    return (st.valid & ZIP_STAT_NAME) && st.name ? std::string(st.name) : std::string("(no name)");
}

// Whole-number division, with the limit itself refused: at ratio 200, 2,000,000 bytes from 10,000
// is refused, while from 10,001 it gives 199 and passes. Testing for zero first avoids a division
// by zero.
bool OverRatio(uint64_t inflated, uint64_t compressed, uint64_t ratio) {
    if (inflated <= ZipSupport::kRatioFloor) return false;
    return compressed == 0 || inflated / compressed >= ratio;
}

// One open entry; libzip checks the CRC and the size once the end is read,
// but would go on inflating past the declared size until then: the reader
// stops there itself, so the declared sizes bound what comes out.
class EntryReader {
public:
    // m_left is declared before m_file and so is set first: if StatOf throws, no entry has been
    // opened yet.
    EntryReader(zip_t* za, zip_uint64_t index) : m_left(StatOf(za, index).size), m_file(zip_fopen_index(za, index, 0)) {
        if (!m_file) throw ZipSupport::Failure(zip_strerror(za));
    }
    ~EntryReader() {
        // Reached with an open file only when Close was not called, as when a read throws.
        if (m_file) zip_fclose(m_file);
    }
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    size_t Read(uint8_t* buffer, size_t size) {
        // One byte more than is left shows an entry that runs on.
        const size_t ask = static_cast<size_t>(std::min<uint64_t>(size, m_left + 1));
        // With 10 bytes left and a larger buffer this asks for 11; getting 11 proves the overrun.
        // With none left it still asks for one, which lets libzip reach the end and run its
        // checks.
        const zip_int64_t got = zip_fread(m_file, buffer, ask);
        if (got < 0) throw ZipSupport::Failure(zip_file_strerror(m_file));
        if (static_cast<uint64_t>(got) > m_left)
            throw ZipSupport::Failure("entry inflates to more than its declared size");
        m_left -= static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
    }

    void Close() {
        // The pointer is cleared before the result is examined, so the destructor cannot close the
        // file a second time when this throws.
        const int code = zip_fclose(std::exchange(m_file, nullptr));
        if (code != 0) throw ZipSupport::Failure(ZipSupport::ErrorTextOfCode(code));
    }

private:
    uint64_t m_left;
    zip_file_t* m_file;
};

}  // namespace

ZipSupport::Limits ZipSupport::GetLimits() { return {g_entryBytes.load(), g_archiveBytes.load(), g_ratio.load()}; }

void ZipSupport::SetLimits(const Limits& limits) {
    g_entryBytes = limits.entryBytes;
    g_archiveBytes = limits.archiveBytes;
    g_ratio = limits.ratio;
}

void ZipSupport::CheckLimits(zip_t* za, const std::vector<zip_uint64_t>& entries) {
    // One copy serves the whole check, so a later SetLimits does not change a check under way.
    const Limits limits = GetLimits();
    uint64_t inflated = 0, compressed = 0;
    for (const zip_uint64_t index : entries) {
        const zip_stat_t st = StatOf(za, index);
        const std::string name = NameOf(st);
        if (st.size > limits.entryBytes)
            throw Failure("entry " + name + " inflates to " + std::to_string(st.size) + " bytes, over the limit of " +
                          std::to_string(limits.entryBytes) + " (zip_max_entry_bytes)");
        if (OverRatio(st.size, st.comp_size, limits.ratio))
            throw Failure("entry " + name + " inflates " + std::to_string(st.comp_size) + " bytes to " +
                          std::to_string(st.size) + ", over the ratio limit of " + std::to_string(limits.ratio) +
                          " (zip_max_ratio)");
        // Sizes are at most 2^64-1 each: saturate rather than wrap.
        inflated = st.size > UINT64_MAX - inflated ? UINT64_MAX : inflated + st.size;
        compressed = st.comp_size > UINT64_MAX - compressed ? UINT64_MAX : compressed + st.comp_size;
        if (inflated > limits.archiveBytes)
            throw Failure("the archive inflates to more than " + std::to_string(limits.archiveBytes) +
                          " bytes (zip_max_archive_bytes)");
    }
    // Catches many small entries that each stay under the floor: two of 1 MiB packed into 1,000
    // bytes each pass alone, but together they give 2,097,152 / 2,000 = 1048 and are refused at
    // 200.
    if (OverRatio(inflated, compressed, limits.ratio))
        throw Failure("the archive inflates " + std::to_string(compressed) + " bytes to " + std::to_string(inflated) +
                      ", over the ratio limit of " + std::to_string(limits.ratio) + " (zip_max_ratio)");
}

std::string ZipSupport::ErrorText(zip_error_t* error) {
    // Copied before zip_error_fini, which may free the text libzip returned.
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::string ZipSupport::ErrorTextOfCode(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return ErrorText(&error);
}

void ZipSupport::CheckEntryName(const std::string& name) {
    if (!SafeName::IsConfinedEntry(name)) throw Refused("entry name leads outside the output folder: " + name);
}

bool ZipSupport::IsLinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    // Unix keeps the file mode in the upper 16 bits: 0xA1FF0000 shifts to 0xA1FF, whose type bits
    // 0xA000 mean a link.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::string ZipSupport::RootPrefix(const std::string& folder) {
    std::string prefix = fs::canonical(folder).string();
    // The slash makes the later prefix test stop at a whole folder name: "/out/" does not match
    // "/outside/", which "/out" would.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return prefix;
}

fs::path ZipSupport::ConfinedTarget(const std::string& joined, const std::string& rootPrefix, bool isDirectory,
                                    const std::string& name) {
    const fs::path written = fs::path(joined).lexically_normal();
    fs::path target;
    if (isDirectory) {
        // Resolves links in the part that exists and keeps the rest as text, so folders not yet
        // created are accepted.
        target = fs::weakly_canonical(written);
    } else {
        // Names such as "a/" or "a/.." normalize to a path ending in a slash, which leaves no file
        // to write.
        if (!written.has_filename()) throw Refused("entry has no file name: " + name);
        target = fs::weakly_canonical(written.parent_path()) / written.filename();
    }
    // For a file its folder is compared, with a slash added: "/out/x" gives "/out/", which equals
    // the prefix and passes.
    std::string folder = isDirectory ? target.string() : target.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (folder.compare(0, rootPrefix.size(), rootPrefix) != 0)
        throw Refused("entry name leads outside the output folder: " + name);
    return target;
}

void ZipSupport::WriteEntryFile(zip_t* za, zip_uint64_t index, const fs::path& target, size_t piece) {
    if (!fs::is_directory(target.parent_path()))
        throw Failure("Could not find a part of the path '" + target.string() + "'.");
    engine::AtomicFile file(target);
    if (!file.IsOpen()) throw Failure(file.Error());
    EntryReader entry(za, index);
    std::vector<uint8_t> buffer(piece);
    for (size_t got; (got = entry.Read(buffer.data(), buffer.size())) > 0;)
        if (!file.Append(buffer.data(), got)) throw Failure(file.Error());
    // Must come before Commit: an error reported on closing then throws while the target is still
    // untouched.
    entry.Close();
    std::string error;
    if (!file.Commit(&error)) throw Failure(error);
}

std::vector<uint8_t> ZipSupport::ReadEntry(zip_t* za, zip_uint64_t index, size_t piece) {
    std::vector<uint8_t> out;
    EntryReader entry(za, index);
    // The declared size bounds what is read; damaged data may still end
    // sooner, so it only guides the first allocation.
    out.reserve(static_cast<size_t>(std::min<zip_uint64_t>(StatOf(za, index).size, 64u << 20)));
    std::vector<uint8_t> buffer(piece);
    // Only got bytes are appended, as a read may fill less than the buffer.
    for (size_t got; (got = entry.Read(buffer.data(), buffer.size())) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
    entry.Close();
    return out;
}

void ZipSupport::WriteEmptyArchive(const std::string& path) {
    // The 18 bytes not listed are zero by initialization.
    static const uint8_t kEnd[22] = {0x50, 0x4b, 0x05, 0x06};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(kEnd), sizeof kEnd);
    // Also catches a failed open, after which the write does nothing.
    if (!out) throw Failure("cannot write " + path);
}
