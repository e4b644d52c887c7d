/*
 * Reads and writes bundles: zip containers with a JSON manifest, a list of objects, scene
 * documents and raw data entries. Reading first indexes the entries and checks their names and
 * sizes, then parses the manifest, the objects with their payloads, the references between them
 * and last the scenes; the first fault ends it and is the one reported. Entry data comes straight
 * from the container's bytes where the layout is plain, and through libzip otherwise. Writing
 * collects objects, entries and scenes in memory until Build puts them into an archive, which goes
 * to a file or a string.
 */
#include "engine/BundleArchive.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/AtomicFile.h"
#include "engine/Crc32.h"
#include "engine/JsonDocument.h"
#include "engine/ObjectDocument.h"
#include "engine/ZipTimeLock.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr time_t kFixedMtime = 315532800;  // 1980-01-01: packs of the same input are identical
// Entries up to this size get their whole buffer before they are read (and
// deflated ones are inflated in one call); larger ones grow as bytes arrive,
// since a damaged entry may declare far more than it holds.
constexpr uint64_t kInflateHere = uint64_t(4) << 20;
// The fixed part of a local file header, before its name and extra field.
constexpr size_t kLocalHeader = 30;

// What Read needs to fetch an entry by name. At most one of plain and deflated is set; with
// neither, libzip reads the entry by its index.
struct EntryRef {
    zip_uint64_t index;
    uint64_t size;
    // Stored, unencrypted entries are read as they lie and their checksum
    // compared here, with a faster CRC-32 than libzip's; deflated ones are
    // inflated here too when the directory was read without libzip.
    bool plain = false;
    bool deflated = false;
    // Filled only when the directory was read here. ReadDeflated, which needs it, runs just for
    // such entries.
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
};

// One entry of the central directory as it lies in the file.
struct DirEntry {
    std::string name;
    uint32_t method = 0, flags = 0, crc = 0;
    uint64_t compressedSize = 0, size = 0, localOffset = 0;
};

// The container's bytes, for reading stored entries straight into their
// buffers: libzip checks every stored entry with zlib's CRC-32, which costs
// several times the read itself; here the central directory tells where an
// entry's data lies, its local header is checked against it, and the
// checksum is compared with our own (Crc32.h). Anything unusual (zip64, a
// header that does not match) goes through libzip as before.
class RawBytes {
public:
    // Borrows the descriptor: the caller closes it, and not before the last ReadAt. Anything but a
    // regular file leaves the result unusable, since the reads need a known size and free choice
    // of offset.
    static RawBytes File(int fd) {
        RawBytes r;
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            r.m_fd = fd;
            r.m_size = uint64_t(st.st_size);
        }
        return r;
    }
    // Keeps the pointer and copies nothing, so the bytes must outlive the reader.
    static RawBytes Memory(const void* data, size_t size) {
        RawBytes r;
        r.m_mem = static_cast<const uint8_t*>(data);
        r.m_size = size;
        return r;
    }
    bool Usable() const { return m_fd >= 0 || m_mem; }
    uint64_t Size() const { return m_size; }
    bool ReadAt(uint64_t offset, void* into, size_t n) const {
        // Compares by subtraction because offset + n could wrap. With a size of 100, an offset of
        // 90 and n = 20, the 20 is more than the 10 left and is refused.
        if (offset > m_size || n > m_size - offset) return false;
        if (n == 0) return true;  // an empty entry may have no buffer behind it
        if (m_mem) {
            std::memcpy(into, m_mem + offset, n);
            return true;
        }
        auto* p = static_cast<char*>(into);
        while (n) {
            const ssize_t got = ::pread(m_fd, p, n, off_t(offset));
            // pread may return less than was asked for, hence the loop. An error, or a file that
            // ends before the size taken at opening, fails the whole read, and the buffer may then
            // be partly written.
            if (got <= 0) return false;
            p += got, n -= size_t(got), offset += uint64_t(got);
        }
        return true;
    }

private:
    int m_fd = -1;
    const uint8_t* m_mem = nullptr;
    uint64_t m_size = 0;
};

// Zip fields are little-endian. Putting them together byte by byte works on any host and at any
// alignment: the bytes 0x34 0x12 give 0x1234.
uint32_t U16(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8; }
uint32_t U32(const uint8_t* b) { return U16(b) | U16(b + 2) << 16; }

// The central directory, when it is the plain kind (one disk, no zip64, no
// comment in the way of finding it): false otherwise, and libzip reads the
// container instead. Opening through libzip costs about as much as reading
// a megabyte, most of it for what this takes in one small read.
bool ReadDirectory(const RawBytes& raw, std::vector<DirEntry>& out) {
    out.clear();
    // The end record is 22 bytes without its comment, and the comment's length is a 16-bit field,
    // so the record starts within the last 65557 bytes of the container.
    constexpr uint64_t kEocd = 22, kMaxComment = 65535;
    const uint64_t size = raw.Size();
    if (size < kEocd) return false;
    // Nearly always the record ends the file, and the directory lies just
    // before it: one read takes both. Else look back over a comment.
    constexpr uint64_t kFirstRead = 4096;
    uint64_t tailLen = std::min(size, kFirstRead);
    std::vector<uint8_t> tail(tailLen);
    if (!raw.ReadAt(size - tailLen, tail.data(), tail.size())) return false;
    // First guess: the record is the last 22 bytes. It holds only if the signature is there and
    // the comment length is 0.
    uint64_t at = tailLen - kEocd;
    if (U32(tail.data() + at) != 0x06054b50 || U16(tail.data() + at + 20) != 0) {
        if (tailLen < std::min<uint64_t>(size, kEocd + kMaxComment)) {
            tailLen = std::min<uint64_t>(size, kEocd + kMaxComment);
            tail.resize(tailLen);
            if (!raw.ReadAt(size - tailLen, tail.data(), tail.size())) return false;
        }
        bool found = false;
        // Searches backwards, down to and including position 0. The signature could also turn up
        // inside a comment, so a match counts only when the record and its comment end exactly
        // with the file: in a tail of 100 bytes with a 10-byte comment, 68 + 22 + 10 = 100.
        for (uint64_t i = tailLen - kEocd + 1; i-- > 0;) {
            if (U32(tail.data() + i) == 0x06054b50 && i + kEocd + U16(tail.data() + i + 20) == tailLen) {
                at = i;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    // The file offset of the first byte in tail, for turning file offsets into positions there.
    // From here on tail must not be resized, since e and perhaps cd point into it.
    const uint64_t tailStart = size - tailLen;
    const uint8_t* e = tail.data() + at;
    const uint32_t disk = U16(e + 4), cdDisk = U16(e + 6), onDisk = U16(e + 8), count = U16(e + 10);
    const uint32_t cdSize = U32(e + 12), cdOffset = U32(e + 16);
    if (disk != 0 || cdDisk != 0 || onDisk != count) return false;
    // A field with all its bits set says that the real value is in a zip64 record, which this
    // function does not read.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) return false;
    // Before allocating what a hostile file declares: the directory ends
    // where the record starts, or earlier.
    if (uint64_t(cdOffset) + cdSize > tailStart + at) return false;
    std::vector<uint8_t> read;
    const uint8_t* cd = nullptr;
    // The directory often lies wholly in the tail already, which saves a second read. In a file of
    // 10000 bytes the tail starts at 5904, so a directory at 9000 begins at position 3096 of it.
    if (cdOffset >= tailStart) {
        cd = tail.data() + (cdOffset - tailStart);
    } else {
        read.resize(cdSize);
        if (!raw.ReadAt(cdOffset, read.data(), read.size())) return false;
        cd = read.data();
    }
    size_t pos = 0;
    out.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        // The length is checked twice for each entry: once for the 46 fixed bytes, before the
        // fields in them are read, and again below with the name, extra field and comment whose
        // lengths those fields give.
        if (pos + 46 > size_t(cdSize) || U32(&cd[pos]) != 0x02014b50) return false;
        const uint32_t n = U16(&cd[pos + 28]), m = U16(&cd[pos + 30]), c = U16(&cd[pos + 32]);
        if (pos + 46 + n + m + c > size_t(cdSize)) return false;
        DirEntry d;
        d.flags = U16(&cd[pos + 8]);
        d.method = U16(&cd[pos + 10]);
        d.crc = U32(&cd[pos + 16]);
        d.compressedSize = U32(&cd[pos + 20]);
        d.size = U32(&cd[pos + 24]);
        d.localOffset = U32(&cd[pos + 42]);
        if (d.compressedSize == 0xFFFFFFFF || d.size == 0xFFFFFFFF || d.localOffset == 0xFFFFFFFF) return false;
        if (U16(&cd[pos + 34]) != 0) return false;  // another disk
        d.name.assign(reinterpret_cast<const char*>(&cd[pos + 46]), n);
        out.push_back(std::move(d));
        pos += 46 + size_t(n) + m + c;
    }
    // The entries must use up the directory exactly. Bytes left over mean that the count and the
    // size disagree, and libzip gets to judge the container.
    return pos == size_t(cdSize);
}

// The same rule as the zip wrapper's: a ratio counts only past the floor,
// since small entries of one repeated byte legitimately shrink a thousandfold.
bool OverRatio(uint64_t inflated, uint64_t compressed) {
    if (inflated <= BundleLimits::kRatioFloor) return false;
    // The division drops the remainder, and reaching the limit already counts as over it. Zero
    // compressed bytes would divide by zero, and no amount of output is in proportion to them, so
    // they are over the limit outright.
    return compressed == 0 || inflated / compressed >= BundleLimits::kMaxRatio;
}

// Reads one container, once: the index, the running totals and the ids seen build up in the
// members, so a second Run or Head on the same Reader would meet its own leftovers. The
// container's bytes are borrowed and have to stay valid for the Reader's whole life.
class Reader {
public:
    // libzip is opened when needed: for a container whose directory is not
    // the plain kind, and for entries the plain reads do not take.
    using Opener = std::function<zip_t*(std::string& error)>;
    Reader(Opener open, RawBytes raw) : m_open(std::move(open)), m_raw(raw) {}
    ~Reader() {
        // Closes the archive without writing anything. libzip may still hold the source here, so
        // the memory behind it has to be alive.
        if (m_za) zip_discard(m_za);
        if (m_inflater) libdeflate_free_decompressor(m_inflater);
    }

    std::unique_ptr<BundleData> Run(std::string& error);
    // The directory and the manifest only.
    std::unique_ptr<BundleData> Head(std::string& error);

private:
    // Returns false so that a check can end with "return Fail(...)". The first message wins: the
    // innermost cause is reported first, and callers further out cannot cover it with a vaguer
    // one.
    bool Fail(std::string why) {
        if (m_error.empty()) m_error = std::move(why);
        return false;
    }
    bool IndexEntries();
    template <typename Buffer>
    bool Read(const std::string& name, Buffer& out, uint64_t cap = BundleLimits::kMaxEntryBytes);
    bool ReadJson(const std::string& name, json& out);
    bool ParseManifest(BundleData& d);
    bool ParseObject(const json& o, BundleData& d);
    bool ParsePayload(BundleObjectData& obj);
    bool CheckRefs(const BundleData& d);
    bool CheckRef(const BundleData& d, const json& ref, AssetKind kind, const std::string& what);
    bool CollectLocalIds(const json& obj, int depth, const BundleData& d, std::set<int>& local, const std::string& who);
    bool CheckFieldRefs(const json& obj, int depth, const BundleData& d, const std::set<int>& local,
                        const std::string& who);
    bool CheckValueRefs(const json& v, const BundleData& d, const std::set<int>& local, const std::string& what);
    bool EntryField(const json& doc, const char* key, std::string& name);

    template <typename Buffer>
    bool ReadPlain(const std::string& name, const EntryRef& e, Buffer& out, uint32_t& crc);
    template <typename Buffer>
    bool ReadDeflated(const std::string& name, const EntryRef& e, Buffer& out);
    // The offset of the entry's data after its local header, when that header
    // is where the directory says and agrees with it (name and method).
    bool LocalData(const std::string& name, uint32_t method, uint64_t& data);
    zip_t* Zip();
    bool IndexFromLibzip(uint64_t& total, uint64_t& compressed);

    Opener m_open;
    zip_t* m_za = nullptr;
    // Remembers a failed opening, so that later entries do not try it again.
    bool m_openFailed = false;
    libdeflate_decompressor* m_inflater = nullptr;
    std::vector<DirEntry> m_directory;
    bool m_plainDirectory = false;
    RawBytes m_raw;
    // Entry name to the offset of its local header, taken from the directory read here. A name
    // that is missing sends the direct reads back to libzip.
    std::map<std::string, uint64_t, std::less<>> m_localHeaders;
    std::map<std::string, EntryRef, std::less<>> m_entries;
    std::string m_error;
    // Kept as text from the manifest until CheckRefs, where the objects are known and the declared
    // kind can be compared with the real one.
    std::string m_mainKindName;
    // The declared sizes of all reads so far. An entry that several objects name is counted again
    // for each read, so the limit holds for the work done and not just for the container's size.
    uint64_t m_readTotal = 0;
    uint64_t m_pixelBytes = 0;  // decoded so far, every texture of the bundle
    // What a texture may still decode to; why, when it is the process's
    // budget that binds.
    uint64_t PixelRoom(bool& processBinds) const;
    bool PixelsRefused(const std::string& who, uint64_t bytes);
    std::set<int> m_localIds;  // ids of objects inside templates, all templates
};

uint64_t Reader::PixelRoom(bool& processBinds) const {
    // Subtracting the smaller of the two stops at 0 where a plain unsigned subtraction would wrap:
    // with a limit of 100 and 120 bytes used it gives 100 - 100 = 0.
    const uint64_t bundle = BundleLimits::kMaxPixelBytes - std::min(BundleLimits::kMaxPixelBytes, m_pixelBytes);
    // The textures already made count, and so do the ones this bundle
    // decoded before (they are made when the read ends).
    const uint64_t left = Texture2D::PixelBytesLeft();
    // With 50 bytes left for the process and 30 decoded for this bundle, 20 remain. The 30 have to
    // be taken off here because no texture exists for them yet.
    const uint64_t process = left - std::min(left, m_pixelBytes);
    processBinds = process < bundle;
    return std::min(bundle, process);
}

// True means refused, with the error already recorded; Fail returns false, hence the negation. It
// serves raw pixels, whose size is known before they are read, while encoded images hand their
// room to the decoder.
bool Reader::PixelsRefused(const std::string& who, uint64_t bytes) {
    bool processBinds = false;
    const uint64_t room = PixelRoom(processBinds);
    if (bytes <= room) return false;
    return !Fail(who + ": its " + std::to_string(bytes) + " bytes of pixels would pass the budget of " +
                 (processBinds ? "every texture of the process (" + std::to_string(Texture2D::PixelBudget())
                               : "the bundle's textures (" + std::to_string(BundleLimits::kMaxPixelBytes)) +
                 " bytes; " + std::to_string(room) + " left)");
}

// Opens libzip on first use and returns the same handle afterwards. After a failure it returns
// null each time, and the reason is already recorded, so callers just return false.
zip_t* Reader::Zip() {
    if (m_za || m_openFailed) return m_za;
    std::string why;
    m_za = m_open(why);
    if (!m_za) {
        m_openFailed = true;
        Fail(why);
    }
    return m_za;
}

// Names, sizes and caps of every entry, whoever read the directory.
bool Reader::IndexEntries() {
    // A false result here is no error: IndexFromLibzip then does the same work. The checks in the
    // two branches have to stay alike, or a bundle would be accepted or refused depending on who
    // read its directory.
    if (m_raw.Usable()) m_plainDirectory = ReadDirectory(m_raw, m_directory);
    for (const DirEntry& d : m_directory) m_localHeaders.emplace(d.name, d.localOffset);
    uint64_t total = 0, compressed = 0;
    if (!m_plainDirectory) {
        if (!IndexFromLibzip(total, compressed)) return false;
    } else {
        if (m_directory.size() > BundleLimits::kMaxEntries)
            return Fail(std::to_string(m_directory.size()) + " entries, more than " +
                        std::to_string(BundleLimits::kMaxEntries));
        for (size_t i = 0; i < m_directory.size(); ++i) {
            const DirEntry& d = m_directory[i];
            std::string why;
            if (!IsSafeEntryName(d.name, &why)) return Fail("entry name '" + d.name + "' refused: " + why);
            if (d.size > BundleLimits::kMaxEntryBytes)
                return Fail("entry '" + d.name + "' declares " + std::to_string(d.size) + " bytes, more than allowed");
            total += d.size;
            // Tested after each addition. The size just added has passed its own limit, so the sum
            // stays far from wrapping.
            if (total > BundleLimits::kMaxTotalBytes) return Fail("the entries declare more bytes than allowed");
            if (OverRatio(d.size, d.compressedSize))
                return Fail("entry '" + d.name + "' inflates " + std::to_string(d.compressedSize) + " bytes to " +
                            std::to_string(d.size) + ", over the ratio limit of " +
                            std::to_string(BundleLimits::kMaxRatio));
            compressed += d.compressedSize;
            // libzip numbers entries in directory order as well, so i also finds the right entry
            // when Read falls back on zip_fopen_index.
            EntryRef ref{zip_uint64_t(i), d.size};
            // Bit 0 of the flags marks encryption. Such an entry gets neither plain nor deflated
            // and is left to libzip.
            const bool encrypted = d.flags & 1;
            if (!encrypted && d.method == ZIP_CM_STORE) {
                // Stored data is copied as it lies, so both sizes must be the same; ReadPlain
                // relies on this and uses only the inflated size.
                if (d.compressedSize != d.size)
                    return Fail("entry '" + d.name + "' is stored but declares two different sizes");
                ref.plain = true;
            }
            ref.deflated = !encrypted && d.method == ZIP_CM_DEFLATE;
            ref.compressedSize = d.compressedSize;
            ref.crc = d.crc;
            // Later reads look entries up by name, so a name has to mean exactly one entry.
            // emplace leaves the first one in place and reports the clash.
            if (!m_entries.emplace(d.name, ref).second) return Fail("duplicate entry name '" + d.name + "'");
        }
    }
    // The check on single entries lets small ones pass whatever their ratio. Taken together,
    // thousands of them can still be far over it, which this check on the sums catches.
    if (OverRatio(total, compressed))
        return Fail("the entries inflate " + std::to_string(compressed) + " bytes to " + std::to_string(total) +
                    ", over the ratio limit of " + std::to_string(BundleLimits::kMaxRatio));
    return true;
}

// The same checks as in IndexEntries, on what libzip says of each entry. The deflated flag stays
// false here, so libzip also does the inflating.
bool Reader::IndexFromLibzip(uint64_t& total, uint64_t& compressed) {
    zip_t* za = Zip();
    if (!za) return false;
    zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0) return Fail("cannot count the entries");
    if (uint64_t(n) > BundleLimits::kMaxEntries)
        return Fail(std::to_string(n) + " entries, more than " + std::to_string(BundleLimits::kMaxEntries));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The valid bits tell which fields libzip filled in, and a name and a size are the least
        // needed. The raw flag asks for the name's bytes as they lie, without a conversion to
        // another encoding.
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return Fail("unreadable entry #" + std::to_string(i));
        std::string name = st.name;
        std::string why;
        if (!IsSafeEntryName(name, &why)) return Fail("entry name '" + name + "' refused: " + why);
        if (st.size > BundleLimits::kMaxEntryBytes)
            return Fail("entry '" + name + "' declares " + std::to_string(st.size) + " bytes, more than allowed");
        total += st.size;
        if (total > BundleLimits::kMaxTotalBytes) return Fail("the entries declare more bytes than allowed");
        if ((st.valid & ZIP_STAT_COMP_SIZE) && OverRatio(st.size, st.comp_size))
            return Fail("entry '" + name + "' inflates " + std::to_string(st.comp_size) + " bytes to " +
                        std::to_string(st.size) + ", over the ratio limit of " +
                        std::to_string(BundleLimits::kMaxRatio));
        // An unknown compressed size is counted as the full size, a ratio of 1, so the entry
        // cannot push the sum over the limit by itself.
        compressed += (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
        EntryRef ref{zip_uint64_t(i), st.size};
        // All four facts must be known before an entry may skip libzip; if one is missing, plain
        // stays false.
        const zip_uint64_t need = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
        if ((st.valid & need) == need && st.comp_method == ZIP_CM_STORE && st.encryption_method == ZIP_EM_NONE) {
            if (st.comp_size != st.size) return Fail("entry '" + name + "' is stored but declares two different sizes");
            ref.plain = true;
            ref.crc = st.crc;
        }
        if (!m_entries.emplace(name, ref).second) return Fail("duplicate entry name '" + name + "'");
    }
    return true;
}

// Fetches an entry by the first route that takes it: stored bytes directly, small deflated entries
// through libdeflate, the rest through libzip. The declared size is held against the caller's cap
// and the running total before memory is taken. On success out holds exactly the declared number
// of bytes, and their checksum has been compared.
template <typename Buffer>
bool Reader::Read(const std::string& name, Buffer& out, uint64_t cap) {
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return Fail("missing entry '" + name + "'");
    const EntryRef& e = it->second;
    if (e.size > cap) return Fail("entry '" + name + "' is larger than allowed");
    m_readTotal += e.size;
    if (m_readTotal > BundleLimits::kMaxTotalBytes) return Fail("the bundle reads more bytes than allowed");
    uint32_t crc = 0;
    // ReadPlain returning false means that it could not locate or read the data, and libzip may
    // try. A wrong checksum is different: the bytes were read in full, so the entry is damaged and
    // the read ends here.
    if (e.plain && ReadPlain(name, e, out, crc)) {
        if (crc != e.crc) return Fail("entry '" + name + "' is truncated or damaged (CRC error)");
        return true;
    }
    if (e.deflated && e.size <= kInflateHere && ReadDeflated(name, e, out)) return true;
    // Anything the reads above do not take (or find wrong) libzip reads, and
    // names the fault as it sees it.
    zip_t* za = Zip();
    if (!za) return false;
    zip_file_t* f = zip_fopen_index(za, e.index, 0);
    if (!f) return Fail("cannot open entry '" + name + "': " + zip_strerror(za));
    // Memory only as bytes arrive: a damaged entry may declare far more than
    // it holds. Small entries are sized at once.
    constexpr uint64_t kStep = uint64_t(1) << 20;
    out.clear();
    if (e.size <= kInflateHere) out.reserve(size_t(e.size));
    uint64_t got = 0;
    zip_int64_t r = 1;
    while (got < e.size) {
        // Asks for at least 1 MiB and at most as much as has already arrived, so the buffer
        // doubles only after the data has kept up. When each read is filled, an entry of 5 MiB
        // grows to 1, 2, 4 and then 5 MiB.
        const uint64_t want = std::min(e.size - got, std::max(kStep, got));
        out.resize(size_t(got + want));
        r = zip_fread(f, out.data() + got, want);
        if (r <= 0) break;
        got += uint64_t(r);
    }
    out.resize(size_t(got));
    // One more read reaches the end, where the checksum is compared.
    char extra;
    // Only 0 is good: 1 would mean more data than declared, and a negative result a failed read or
    // checksum. When the loop stopped early there is nothing to probe, and -1 stands for the
    // failure.
    zip_int64_t tail = got == e.size ? zip_fread(f, &extra, 1) : -1;
    // The text has to be copied before zip_fclose, which frees the file it belongs to.
    std::string detail = zip_file_strerror(f);
    zip_fclose(f);
    // r == 0 is a clean end that came too early, so the counts are the useful message. A negative
    // r is an error, for which libzip's own words are given below.
    if (got != e.size && r == 0)
        return Fail("entry '" + name + "' is truncated: it holds " + std::to_string(got) + " of the " +
                    std::to_string(e.size) + " bytes it declares");
    if (got != e.size || tail != 0) return Fail("entry '" + name + "' is truncated or damaged (" + detail + ")");
    return true;
}

// The local header at `h` (`have` bytes of it read) against the directory's
// name and method; `skip` is where the entry's data starts after it.
bool LocalHeaderAgrees(const uint8_t* h, size_t have, const std::string& name, uint32_t method, uint64_t& skip) {
    // Must come first: the field reads below need the 30 fixed bytes, and the comparison needs the
    // whole name behind them.
    if (have < kLocalHeader + name.size()) return false;
    const uint32_t n = U16(h + 26), m = U16(h + 28);
    // Encryption and method are compared again because they decide how the data has to be read.
    // Sizes and checksum are not compared; the readers use the directory's values for them.
    if (U32(h) != 0x04034b50 || U16(h + 8) != method || (U16(h + 6) & 1) || n != name.size()) return false;
    if (name.compare(0, n, reinterpret_cast<const char*>(h + kLocalHeader), n) != 0) return false;
    // The extra field's length comes from this header, since the directory's copy of that field
    // may have another length. A 13-byte name with a 9-byte extra field puts the data 30 + 13 + 9
    // = 52 bytes after the header's start.
    skip = kLocalHeader + uint64_t(n) + m;
    return true;
}

// The entry's data straight from the container's bytes, when its local
// header is where the central directory says and agrees with it; false
// (nothing read) otherwise, and libzip reads it instead.
bool Reader::LocalData(const std::string& name, uint32_t method, uint64_t& data) {
    auto it = m_localHeaders.find(name);
    if (it == m_localHeaders.end() || name.size() > BundleLimits::kMaxEntryNameLength) return false;
    // Room for the longest allowed name, which is why the name's length is tested before it. The
    // extra field is not read, since its length alone is enough to step over it.
    uint8_t h[kLocalHeader + BundleLimits::kMaxEntryNameLength];
    uint64_t skip = 0;
    if (!m_raw.ReadAt(it->second, h, kLocalHeader + name.size()) ||
        !LocalHeaderAgrees(h, kLocalHeader + name.size(), name, method, skip))
        return false;
    data = it->second + skip;
    // Equality is allowed: an empty entry at the very end has its data there. Callers subtract
    // data from the size and rely on this test to keep that from wrapping.
    return data <= m_raw.Size();
}

template <typename Buffer>
bool Reader::ReadPlain(const std::string& name, const EntryRef& e, Buffer& out, uint32_t& crc) {
    uint64_t data = 0;
    // Fails before out is touched, so libzip can start afresh.
    if (!LocalData(name, ZIP_CM_STORE, data) || e.size > m_raw.Size() - data) return false;
    out.resize(e.size);
    // In slices, each checked while it is still in the cache.
    constexpr size_t kSlice = size_t(256) * 1024;
    crc = 0;
    for (size_t done = 0; done < out.size();) {
        // An entry of 600 KiB is read as 256, 256 and 88 KiB. The checksum is carried from slice
        // to slice and ends up the same as one taken over the whole.
        const size_t n = std::min(kSlice, out.size() - done);
        if (!m_raw.ReadAt(data + done, out.data() + done, n)) {
            out.clear();  // nothing unwritten stays behind
            return false;
        }
        crc = Crc32::Update(crc, out.data() + done, n);
        done += n;
    }
    return true;
}

// A deflated entry (the documents) inflated here with its declared size
// exactly; false when anything disagrees, and libzip tries it instead.
template <typename Buffer>
bool Reader::ReadDeflated(const std::string& name, const EntryRef& e, Buffer& out) {
    auto it = m_localHeaders.find(name);
    if (it == m_localHeaders.end() || it->second > m_raw.Size()) return false;
    // One read takes the local header, the name, an extra field of the usual
    // size and the data; a longer extra field costs a second read.
    constexpr uint64_t kExtraRoom = 64;
    const uint64_t at = it->second;
    // For a 12-byte name and 100 packed bytes this is 30 + 12 + 64 + 100 = 206 bytes, or fewer
    // when the container ends sooner. The offset was compared with the container's size above, so
    // the subtraction cannot wrap.
    std::vector<uint8_t> buf(
        size_t(std::min(kLocalHeader + name.size() + kExtraRoom + e.compressedSize, m_raw.Size() - at)));
    uint64_t skip = 0;
    if (!m_raw.ReadAt(at, buf.data(), buf.size()) ||
        !LocalHeaderAgrees(buf.data(), buf.size(), name, ZIP_CM_DEFLATE, skip))
        return false;
    // The order counts: the second subtraction is sound only once skip is known to fit in what
    // follows the header.
    if (skip > m_raw.Size() - at || e.compressedSize > m_raw.Size() - at - skip) return false;
    const uint8_t* packed = buf.data() + skip;
    std::vector<uint8_t> apart;
    // Happens when the extra field is longer than the room left for it. In the example of 206
    // bytes, an extra field of 80 puts the data at 122 to 222, past the buffer's end, so the
    // packed bytes are read again by themselves.
    if (skip + e.compressedSize > buf.size()) {
        apart.resize(size_t(e.compressedSize));
        if (!m_raw.ReadAt(at + skip, apart.data(), apart.size())) return false;
        packed = apart.data();
    }
    // Made for the first deflated entry and used again for the later ones; the destructor frees
    // it.
    if (!m_inflater && !(m_inflater = libdeflate_alloc_decompressor())) return false;
    out.resize(e.size);
    // The null last argument makes libdeflate insist on filling out completely, so an entry that
    // inflates to fewer bytes than declared fails too. What a failure leaves in out is cleared by
    // Read before libzip starts.
    if (libdeflate_deflate_decompress(m_inflater, packed, size_t(e.compressedSize), out.data(), out.size(), nullptr) !=
        LIBDEFLATE_SUCCESS)
        return false;
    return Crc32::Update(0, out.data(), out.size()) == e.crc;
}

// Documents have a size limit of their own. After success out is a JSON object, which lets callers
// use find and value on it without testing its type; value would throw on anything else.
bool Reader::ReadJson(const std::string& name, json& out) {
    std::string text;
    if (!Read(name, text, BundleLimits::kMaxDocumentBytes)) return false;
    std::string why;
    out = JsonDocument::Parse<json>(text, &why);
    if (out.is_discarded()) return Fail("entry '" + name + "' is " + why);
    if (!out.is_object()) return Fail("entry '" + name + "' is not a JSON object");
    return true;
}

bool ReadName(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    // The text is stored in out before it is judged, so out means something only when the result
    // is true.
    return !out.empty() && out.size() <= BundleLimits::kMaxNameLength && out.find('\0') == std::string::npos;
}

// A text member of an object, or "" when it is missing or of another type
// (json::value would throw on a member that is not a text).
std::string TextMember(const json& j, const char* key) {
    if (!j.is_object()) return {};
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Reader::ParseManifest(BundleData& d) {
    json m;
    if (!ReadJson("manifest.json", m)) return false;
    // A missing member comes back as null, which is unequal to the format id, so absent and wrong
    // values end in the same message.
    if (!m.is_object() || m.value("format", json()) != kBundleFormatId) return Fail("manifest: not a bundle manifest");
    if (!m.contains("version") || !m["version"].is_number_integer()) return Fail("manifest: no format version");
    // Just the one version is accepted, so raising the constant makes this reader refuse the
    // bundles written before.
    if (m["version"].get<int64_t>() != kBundleFormatVersion)
        return Fail("manifest: format version " + m["version"].dump() + " is not supported");
    if (!m.contains("name") || !ReadName(m["name"], d.name)) return Fail("manifest: bad bundle name");
    std::string kind = TextMember(m, "kind");
    if (kind == "asset")
        d.kind = BundleKind::Asset;
    else if (kind == "scene")
        d.kind = BundleKind::Scene;
    else
        return Fail("manifest: kind must be \"asset\" or \"scene\"");
    if (auto it = m.find("scenes"); it != m.end()) {
        if (!it->is_array() || it->size() > BundleLimits::kMaxScenes) return Fail("manifest: bad scene list");
        for (const auto& s : *it) {
            std::string n;
            if (!ReadName(s, n)) return Fail("manifest: bad scene name");
            if (std::find(d.sceneNames.begin(), d.sceneNames.end(), n) != d.sceneNames.end())
                return Fail("manifest: scene '" + n + "' listed twice");
            d.sceneNames.push_back(n);
        }
    }
    // The two sides are equal in exactly the two bad cases: a scene bundle with an empty list
    // (true, true) and an asset bundle with names in it (false, false).
    if ((d.kind == BundleKind::Scene) == d.sceneNames.empty())
        return Fail(d.kind == BundleKind::Scene ? "manifest: a scene bundle without scenes"
                                                : "manifest: an asset bundle cannot hold scenes");
    if (auto it = m.find("main"); it != m.end() && !it->is_null()) {
        // Indexing a missing member adds it as null, which then fails the type test, so no
        // separate test for presence is needed.
        if (!it->is_object() || !(*it)["id"].is_number_integer() || !(*it)["kind"].is_string())
            return Fail("manifest: 'main' needs an id and a kind");
        // Read as 64 bits and tested before it is narrowed: 2^32 + 1 cast to int at once could
        // come out as 1 and name a real object.
        int64_t id = (*it)["id"].get<int64_t>();
        if (id <= 0 || id > INT32_MAX) return Fail("manifest: bad main asset id");
        d.mainId = int(id);
        m_mainKindName = (*it)["kind"].get<std::string>();
    }
    return true;
}

// Records no error of its own, because a missing key is often no fault: a texture tries "image"
// first and then "pixels", and the caller knows which message fits.
bool Reader::EntryField(const json& doc, const char* key, std::string& name) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return false;
    name = it->get<std::string>();
    return true;
}

// The size test keeps the form strict: an object with "ref" and a second member is not a
// reference, and CheckValueRefs reports it instead of passing over it.
bool IsRef(const json& v) {
    return v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_number_integer();
}

// Checks the members that each kind needs and loads its data entry into o. References to other
// objects are left alone here, since they may point to objects further down the list; CheckRefs
// looks at them once the list is complete.
bool Reader::ParsePayload(BundleObjectData& o) {
    const json& doc = o.doc;
    const std::string who = std::string(AssetKindName(o.kind)) + " '" + o.name + "' (id " + std::to_string(o.id) + ")";
    std::string entry;
    switch (o.kind) {
        case AssetKind::Template:
            if (!doc.contains("object") || !doc["object"].is_object()) return Fail(who + ": no object document");
            return true;
        case AssetKind::Texture: {
            if (EntryField(doc, "image", entry)) {
                std::string bytes, err;
                if (!Read(entry, bytes)) return false;
                bool processBinds = false;
                const uint64_t room = PixelRoom(processBinds);
                // The decoder gets the room as its limit. The longer message below depends on the
                // word "budget" in the decoder's error text: if that wording changes, the reader
                // of the message no longer learns which budget was meant.
                if (!DecodeImage(bytes.data(), bytes.size(), o.width, o.height, o.format, o.pixels, err, room))
                    return Fail(
                        who + ": " + err +
                        (err.find("budget") == std::string::npos ? std::string()
                         : processBinds
                             ? " (every texture of the process, " + std::to_string(Texture2D::PixelBudget()) + " bytes)"
                             : " (the bundle's textures, " + std::to_string(BundleLimits::kMaxPixelBytes) + " bytes)"));
                // Added at once, so that the next texture of the bundle finds less room.
                m_pixelBytes += o.pixels.size();
                return true;
            }
            if (!EntryField(doc, "pixels", entry)) return Fail(who + ": neither 'pixels' nor 'image'");
            if (!doc.value("width", json()).is_number_integer() || !doc.value("height", json()).is_number_integer() ||
                !doc.value("format", json()).is_string() ||
                !TextureFormatFromName(doc["format"].get<std::string>(), o.format))
                return Fail(who + ": needs an integer width and height and a known format");
            int64_t w = doc["width"].get<int64_t>(), h = doc["height"].get<int64_t>();
            // Each side is limited first, which keeps w * h within 64 bits. The area may reach a
            // quarter of the largest square: with sides up to S, S by S/4 passes and S by S does
            // not.
            if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide ||
                w * h > int64_t(kMaxTextureSide) * kMaxTextureSide / 4)
                return Fail(who + ": size " + std::to_string(w) + "x" + std::to_string(h) +
                            " outside the allowed range");
            // At 4 bytes per pixel, 256x128 needs 131072 bytes. The entry must declare exactly
            // this size, since its bytes become the pixels without any conversion.
            uint64_t want = uint64_t(w) * uint64_t(h) * uint64_t(BytesPerPixel(o.format));
            auto it = m_entries.find(entry);
            // A missing entry is passed over here because Read reports it below.
            if (it != m_entries.end() && it->second.size != want)
                return Fail(who + ": the pixel entry holds " + std::to_string(it->second.size) + " bytes, not " +
                            std::to_string(want));
            // Asked before Read, so that a texture over the budget costs no memory.
            if (PixelsRefused(who, want)) return false;
            // Straight into the pixel buffer: no second copy of large textures.
            if (!Read(entry, o.pixels)) return false;
            m_pixelBytes += o.pixels.size();
            o.width = int(w);
            o.height = int(h);
            return true;
        }
        case AssetKind::Font: {
            std::string err;
            if (!EntryField(doc, "data", entry)) return Fail(who + ": no 'data' entry");
            if (!Read(entry, o.bytes)) return false;
            if (!Font::IsFontData(o.bytes, &err)) return Fail(who + ": " + err);
            return true;
        }
        case AssetKind::AudioClip: {
            std::string err;
            if (!EntryField(doc, "data", entry)) return Fail(who + ": no 'data' entry");
            if (!Read(entry, o.bytes)) return false;
            if (!ReadAudioHeader(o.bytes, o.audio, err)) return Fail(who + ": " + err);
            return true;
        }
        case AssetKind::Text:
            // A data entry takes precedence over inline text. The inline text is written straight
            // into o.bytes, so both forms end up in the same place.
            if (EntryField(doc, "data", entry)) return Read(entry, o.bytes);
            if (!EntryField(doc, "text", o.bytes)) return Fail(who + ": neither 'data' nor 'text'");
            return true;
        case AssetKind::Mesh: {
            std::string bytes, err;
            if (!EntryField(doc, "data", entry)) return Fail(who + ": no 'data' entry");
            if (!Read(entry, bytes)) return false;
            o.mesh = std::make_unique<Mesh>(o.name);
            // Decoding checks the layout and that the floats are finite; what else makes a mesh
            // valid is left to IsValid, and both write their reason to err.
            if (!DecodeMeshArrays(bytes, *o.mesh, err) || !o.mesh->IsValid(&err)) return Fail(who + ": " + err);
            return true;
        }
        case AssetKind::Shader:
            // Both members may be absent; a type is tested only for those present. The same holds
            // for the optional members of materials, animation clips and data below.
            if (doc.contains("renderQueue") && !doc["renderQueue"].is_number_integer())
                return Fail(who + ": 'renderQueue' is not an integer");
            if (doc.contains("properties") && !doc["properties"].is_array())
                return Fail(who + ": 'properties' is not an array");
            return true;
        case AssetKind::Material:
            if (doc.contains("renderQueue") && !doc["renderQueue"].is_number_integer())
                return Fail(who + ": 'renderQueue' is not an integer");
            for (const char* k : {"textures", "floats", "colors"}) {
                if (doc.contains(k) && !doc[k].is_object()) return Fail(who + ": '" + k + "' is not an object");
            }
            if (doc.contains("floats")) {
                for (auto& [k, v] : doc["floats"].items()) {
                    if (!v.is_number()) return Fail(who + ": float '" + k + "' is not a number");
                }
            }
            if (doc.contains("colors")) {
                for (auto& [k, v] : doc["colors"].items()) {
                    // Three numbers leave out alpha; fewer than three or more than four are
                    // refused.
                    if (!v.is_array() || v.size() < 3 || v.size() > 4)
                        return Fail(who + ": colour '" + k + "' is not [r,g,b(,a)]");
                    for (auto& c : v) {
                        if (!c.is_number()) return Fail(who + ": colour '" + k + "' is not [r,g,b(,a)]");
                    }
                }
            }
            return true;
        case AssetKind::AnimationClip:
            for (const char* k : {"length", "frameRate"}) {
                if (doc.contains(k) && !doc[k].is_number()) return Fail(who + ": '" + k + "' is not a number");
            }
            if (doc.contains("wrapMode") && !doc["wrapMode"].is_number_integer())
                return Fail(who + ": 'wrapMode' is not an integer");
            if (doc.contains("events")) {
                if (!doc["events"].is_array()) return Fail(who + ": 'events' is not an array");
                for (auto& e : doc["events"]) {
                    if (!e.is_object() || !e.value("time", json()).is_number() ||
                        !e.value("function", json()).is_string())
                        return Fail(who + ": an event needs a time and a function name");
                }
            }
            return true;
        case AssetKind::Data:
            if (doc.contains("type") && !doc["type"].is_string()) return Fail(who + ": 'type' is not a text");
            if (doc.contains("fields") && !doc["fields"].is_object()) return Fail(who + ": 'fields' is not an object");
            return true;
    }
    return Fail(who + ": unknown kind");
}

// Takes id, kind and name first, because the messages about the payload use them. An object joins
// the bundle only after its payload was accepted, so indexById does not lead to a half-read one.
bool Reader::ParseObject(const json& j, BundleData& d) {
    if (!j.is_object()) return Fail("objects: an entry is not a JSON object");
    BundleObjectData o;
    if (!j.value("id", json()).is_number_integer()) return Fail("objects: an object without an integer id");
    int64_t id = j["id"].get<int64_t>();
    if (id <= 0 || id > INT32_MAX) return Fail("objects: id " + std::to_string(id) + " outside 1..2^31-1");
    o.id = int(id);
    std::string kind = TextMember(j, "kind");
    if (!AssetKindFromName(kind, o.kind))
        return Fail("objects: object " + std::to_string(id) + " has unknown kind '" + kind + "'");
    if (!j.contains("name") || !ReadName(j["name"], o.name))
        return Fail("objects: object " + std::to_string(id) + " has a bad name");
    if (d.indexById.count(o.id)) return Fail("objects: duplicate id " + std::to_string(id));
    o.doc = j;
    if (!ParsePayload(o)) return false;
    // The position is taken before the push, when size() is the index the new object will get.
    // Positions stay right when the vector moves its elements, which pointers would not.
    d.indexById[o.id] = d.objects.size();
    d.objects.push_back(std::move(o));
    return true;
}

bool Reader::CheckRef(const BundleData& d, const json& ref, AssetKind kind, const std::string& what) {
    if (!IsRef(ref)) return Fail(what + " is not a {\"ref\": id}");
    int64_t id = ref["ref"].get<int64_t>();
    // The range is tested before the cast, so a huge id cannot wrap to one that exists; an id out
    // of range is treated like one that was not found.
    auto it = id > 0 && id <= INT32_MAX ? d.indexById.find(int(id)) : d.indexById.end();
    if (it == d.indexById.end())
        return Fail(what + " refers to id " + std::to_string(id) + ", which the bundle does not hold");
    const BundleObjectData& target = d.objects[it->second];
    if (target.kind != kind)
        return Fail(what + " refers to " + AssetKindName(target.kind) + " '" + target.name + "', not a " +
                    AssetKindName(kind));
    return true;
}

// Objects inside a template may carry an "id" for component fields to refer
// to; such ids are unique in the whole bundle.
bool Reader::CollectLocalIds(const json& obj, int depth, const BundleData& d, std::set<int>& local,
                             const std::string& who) {
    if (!obj.is_object()) return true;
    // This pass also bounds the depth for CheckFieldRefs, which walks the same children later
    // without a limit of its own.
    if (depth > ObjectDocument::kMaxDepth) return Fail(who + ": objects nested too deep");
    if (auto it = obj.find("id"); it != obj.end()) {
        if (!it->is_number_integer()) return Fail(who + ": an object id is not an integer");
        const int64_t id = it->get<int64_t>();
        if (id <= 0 || id > INT32_MAX) return Fail(who + ": object id " + std::to_string(id) + " outside 1..2^31-1");
        // An id may clash with an object of the bundle or with one inside any template visited so
        // far. m_localIds spans the templates, while local keeps just this template's ids, the
        // ones its own fields may use.
        if (d.indexById.count(int(id)) || !m_localIds.insert(int(id)).second)
            return Fail(who + ": duplicate id " + std::to_string(id));
        local.insert(int(id));
    }
    if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array()) {
        for (const auto& k : *kids) {
            if (!CollectLocalIds(k, depth + 1, d, local, who)) return false;
        }
    }
    return true;
}

// Walks a field's value to any depth and accepts references to the bundle's objects and to those
// in local. The caller builds the text in what, which says where the value was found.
bool Reader::CheckValueRefs(const json& v, const BundleData& d, const std::set<int>& local, const std::string& what) {
    if (IsRef(v)) {
        const int64_t id = v["ref"].get<int64_t>();
        const bool inRange = id > 0 && id <= INT32_MAX;
        if (inRange && (local.count(int(id)) || d.indexById.count(int(id)))) return true;
        // Fails like an unknown id, but with a more helpful message. It works because CheckRefs
        // collects the ids of all templates before it checks the first field.
        if (inRange && m_localIds.count(int(id)))
            return Fail(what + " refers to id " + std::to_string(id) + ", an object inside another template");
        return Fail(what + " refers to id " + std::to_string(id) + ", which the bundle does not hold");
    }
    // An object with "ref" among other members is refused; walking into it would leave a misspelt
    // reference unnoticed.
    if (v.is_object() && v.contains("ref")) return Fail(what + " holds a \"ref\" that is not {\"ref\": id}");
    if (v.is_array() || v.is_object()) {
        for (const auto& item : v) {
            if (!CheckValueRefs(item, d, local, what)) return false;
        }
    }
    return true;
}

bool Reader::CheckFieldRefs(const json& obj, int depth, const BundleData& d, const std::set<int>& local,
                            const std::string& who) {
    if (!obj.is_object()) return true;
    auto n = obj.find("name");
    // Used for messages only, so an unnamed object gets a general name here and is no error.
    const std::string name = n != obj.end() && n->is_string() ? n->get<std::string>() : "GameObject";
    if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            // Components without a usable field object hold no references to check, so they are
            // passed over without a message.
            if (!c.is_object()) continue;
            auto fields = c.find("fields");
            if (fields == c.end() || !fields->is_object()) continue;
            const std::string type = c.value("type", json()).is_string() ? c["type"].get<std::string>() : "?";
            for (auto& [k, v] : fields->items()) {
                if (!CheckValueRefs(v, d, local, who + ": field '" + k + "' of " + type + " on '" + name + "'"))
                    return false;
            }
        }
    }
    if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array()) {
        for (const auto& k : *kids) {
            if (!CheckFieldRefs(k, depth + 1, d, local, who)) return false;
        }
    }
    return true;
}

bool Reader::CheckRefs(const BundleData& d) {
    // One set for each object, at the same index; the sets of objects that are not templates stay
    // empty. Both loops below have to use the same index i.
    std::vector<std::set<int>> locals(d.objects.size());
    for (size_t i = 0; i < d.objects.size(); ++i) {
        const BundleObjectData& o = d.objects[i];
        if (o.kind != AssetKind::Template) continue;
        if (!CollectLocalIds(o.doc["object"], 0, d, locals[i], "Template '" + o.name + "'")) return false;
    }
    for (size_t i = 0; i < d.objects.size(); ++i) {
        const BundleObjectData& o = d.objects[i];
        if (o.kind != AssetKind::Template) continue;
        if (!CheckFieldRefs(o.doc["object"], 0, d, locals[i], "Template '" + o.name + "'")) return false;
    }
    for (const BundleObjectData& o : d.objects) {
        if (o.kind != AssetKind::Data || !o.doc.contains("fields")) continue;
        // A data asset's top-level fields may name an asset of the bundle
        // (a part's mesh and material); templates and data are built later.
        for (auto& [k, v] : o.doc["fields"].items()) {
            const std::string what = "DataAsset '" + o.name + "' field '" + k + "'";
            // The empty set means that a data asset cannot refer to an object inside a template,
            // only to the bundle's own objects.
            if (!CheckValueRefs(v, d, {}, what)) return false;
            if (!IsRef(v)) continue;
            // at() finds the id, because CheckValueRefs has just accepted it with no local ids to
            // choose from. The kind is tested only for a field that is itself a reference; those
            // nested in lists or objects are checked for existence alone.
            const AssetKind target = d.objects[d.indexById.at(v["ref"].get<int>())].kind;
            if (target == AssetKind::Template || target == AssetKind::Data)
                return Fail(what + " refers to a " + AssetKindName(target) + ", which a data asset cannot hold");
        }
    }
    for (const BundleObjectData& o : d.objects) {
        if (o.kind != AssetKind::Material) continue;
        const std::string who = "Material '" + o.name + "'";
        // A shader given as text is not a reference, and nothing is checked for it here.
        if (auto it = o.doc.find("shader"); it != o.doc.end() && !it->is_string()) {
            if (!CheckRef(d, *it, AssetKind::Shader, who + " shader")) return false;
        }
        if (auto it = o.doc.find("textures"); it != o.doc.end()) {
            for (auto& [k, v] : it->items()) {
                if (!CheckRef(d, v, AssetKind::Texture, who + " texture '" + k + "'")) return false;
            }
        }
    }
    // 0 means that the manifest names no main asset; real ids begin at 1.
    if (d.mainId) {
        auto it = d.indexById.find(d.mainId);
        if (it == d.indexById.end())
            return Fail("manifest: main asset id " + std::to_string(d.mainId) + " is not in the bundle");
        AssetKind k;
        if (!AssetKindFromName(m_mainKindName, k))
            return Fail("manifest: unknown main asset kind '" + m_mainKindName + "'");
        const BundleObjectData& main = d.objects[it->second];
        if (main.kind != k)
            return Fail("manifest: the main asset is declared a " + m_mainKindName + " but id " +
                        std::to_string(d.mainId) + " is a " + AssetKindName(main.kind));
    }
    return true;
}

// Stops after the manifest, so a success says nothing about objects, references or scenes. It does
// look for objects.json, a fault it can find from the index alone.
std::unique_ptr<BundleData> Reader::Head(std::string& error) {
    auto d = std::make_unique<BundleData>();
    bool ok = IndexEntries() && ParseManifest(*d);
    if (ok && d->kind == BundleKind::Asset && !m_entries.count("objects.json"))
        ok = Fail("missing entry 'objects.json'");
    if (!ok) {
        error = m_error;
        return nullptr;
    }
    return d;
}

std::unique_ptr<BundleData> Reader::Run(std::string& error) {
    auto d = std::make_unique<BundleData>();
    bool ok = IndexEntries() && ParseManifest(*d);
    if (ok) {
        json objs;
        // A scene bundle may do without objects.json, and then has no objects; an asset bundle may
        // not.
        if (m_entries.count("objects.json")) {
            ok = ReadJson("objects.json", objs);
            if (ok) {
                auto it = objs.find("objects");
                if (it == objs.end() || !it->is_array()) {
                    ok = Fail("objects.json: 'objects' is not an array");
                } else if (it->size() > BundleLimits::kMaxObjects) {
                    ok = Fail("objects.json: more than " + std::to_string(BundleLimits::kMaxObjects) + " objects");
                } else {
                    // The count was limited just above, so the reservation is bounded too.
                    d->objects.reserve(it->size());
                    for (const auto& o : *it) {
                        // Assigns and tests in one step: the first object that fails ends the loop
                        // and leaves ok false for the steps below.
                        if (!(ok = ParseObject(o, *d))) break;
                    }
                }
            }
        } else if (d->kind == BundleKind::Asset) {
            ok = Fail("missing entry 'objects.json'");
        }
    }
    // Has to wait for the last object, since references may point forwards in the list.
    if (ok) ok = CheckRefs(*d);
    for (size_t i = 0; ok && i < d->sceneNames.size(); ++i) {
        json doc;
        const std::string& n = d->sceneNames[i];
        // The scene's name becomes part of an entry name that Read looks up in the index, so it
        // can only lead to an entry that passed the name check.
        if (!(ok = ReadJson("scenes/" + n + ".json", doc))) break;
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            ok = Fail("scene '" + n + "': 'objects' is not an array");
            break;
        }
        d->scenes.emplace(n, std::move(doc));
    }
    if (!ok) {
        error = m_error;
        return nullptr;
    }
    return d;
}

// Ends the life of err: the text is copied first because zip_error_fini frees it, and the caller
// must not use or finish err again.
std::string OpenError(zip_error_t& err) {
    std::string s = zip_error_strerror(&err);
    zip_error_fini(&err);
    return "not a readable bundle container (" + s + ")";
}

// libzip on a source made when it is first needed.
Reader::Opener LibzipOpener(std::function<zip_source_t*(zip_error_t&)> makeSource) {
    return [makeSource = std::move(makeSource)](std::string& error) -> zip_t* {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = makeSource(err);
        if (!src) {
            error = OpenError(err);
            return nullptr;
        }
        zip_t* za = nullptr;
        {
            ZipTimeLock zone;
            za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
        }
        // libzip takes over the source only when the opening succeeds; after a failure it is still
        // ours to free.
        if (!za) {
            zip_source_free(src);
            error = OpenError(err);
            return nullptr;
        }
        zip_error_fini(&err);
        return za;
    };
}

// The Reader lives only as long as this call, so libzip is closed again before the callers let go
// of their file or memory.
std::unique_ptr<BundleData> Parse(Reader::Opener open, RawBytes raw, std::string& error, bool headOnly) {
    Reader r(std::move(open), raw);
    return headOnly ? r.Head(error) : r.Run(error);
}

std::unique_ptr<BundleData> ParseBytes(const void* data, size_t size, std::string& error, bool headOnly) {
    // An empty input may come with a null pointer, so a literal's address is passed on in its
    // place.
    const void* bytes = size ? data : "";
    auto open =
        LibzipOpener([bytes, size](zip_error_t& err) { return zip_source_buffer_create(bytes, size, 0, &err); });
    return Parse(std::move(open), RawBytes::Memory(bytes, size), error, headOnly);
}

// Writes the low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. Cursor::U32
// is its counterpart.
void PutU32(std::string& s, uint32_t v) {
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    s.append(b, 4);
}
void PutFloats(std::string& s, const float* f, size_t n) {
    static_assert(sizeof(float) == 4);
    for (size_t i = 0; i < n; ++i) {
        uint32_t u;
        // Copies the bits unchanged, so a float comes back exactly as it was.
        std::memcpy(&u, &f[i], 4);
        PutU32(s, u);
    }
}

// Reads what PutU32 and PutFloats wrote. With fewer than 4 bytes left it fails and does not move.
// F also fails on infinity and NaN, but has then already stepped past the value.
struct Cursor {
    const char* p;
    size_t left;
    bool U32(uint32_t& v) {
        if (left < 4) return false;
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }
    bool F(float& f) {
        uint32_t u;
        if (!U32(u)) return false;
        std::memcpy(&f, &u, 4);
        return std::isfinite(f);
    }
};

}  // namespace

bool IsSafeEntryName(std::string_view name, std::string* why) {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (name.empty()) return fail("empty");
    if (name.size() > BundleLimits::kMaxEntryNameLength) return fail("too long");
    if (name.find('\0') != std::string_view::npos) return fail("holds a NUL");
    if (name.find('\\') != std::string_view::npos) return fail("holds a backslash");
    if (name.find(':') != std::string_view::npos) return fail("holds a drive or stream separator");
    if (name[0] == '/') return fail("absolute");
    size_t start = 0;
    // Runs once more when start equals the size, to look at the part after a trailing slash. That
    // last part may be empty: "data/" passes, while "a//b" fails at its second slash.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return fail("holds \"..\"");
        if (part == ".") return fail("holds \".\"");
        if (part.empty() && end != name.size()) return fail("holds an empty path part");
        start = end + 1;
    }
    return true;
}

std::string EncodeMeshArrays(const Mesh& m) {
    // Meshes without skinning or sub-meshes keep the first layout, so their
    // entries stay byte for byte what they were.
    const bool skinned = !m.boneWeights.empty() || !m.bindposes.empty() || !m.subMeshes.empty();
    std::string s = "GMSH";
    // Bone weights alone already make the mesh skinned, so flag 8 below turns up only with version
    // 2, as the decoder demands.
    PutU32(s, skinned ? 2 : 1);
    PutU32(s, uint32_t(m.vertices.size()));
    // Each array sets one bit: normals and uv without the other two give 3. No lengths are written
    // for these arrays, because the decoder expects one element for each vertex.
    uint32_t flags = (m.normals.empty() ? 0 : 1) | (m.uv.empty() ? 0 : 2) | (m.colors.empty() ? 0 : 4) |
                     (m.boneWeights.empty() ? 0 : 8);
    PutU32(s, flags);
    PutU32(s, uint32_t(m.triangles.size()));
    if (skinned) {
        PutU32(s, uint32_t(m.bindposes.size()));
        PutU32(s, uint32_t(m.subMeshes.size()));
    }
    // The arrays follow one another without marks between them, so DecodeMeshArrays must read them
    // in this same order: vertices, normals, uv, colours, bone weights, triangles, bind poses,
    // sub-meshes.
    for (const Vector3& v : m.vertices) PutFloats(s, &v.x, 1), PutFloats(s, &v.y, 1), PutFloats(s, &v.z, 1);
    for (const Vector3& v : m.normals) PutFloats(s, &v.x, 1), PutFloats(s, &v.y, 1), PutFloats(s, &v.z, 1);
    for (const Vector2& v : m.uv) PutFloats(s, &v.x, 1), PutFloats(s, &v.y, 1);
    for (const Color& c : m.colors)
        PutFloats(s, &c.r, 1), PutFloats(s, &c.g, 1), PutFloats(s, &c.b, 1), PutFloats(s, &c.a, 1);
    for (const BoneWeight& w : m.boneWeights) {
        for (int32_t b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) PutU32(s, uint32_t(b));
        for (float f : {w.weight0, w.weight1, w.weight2, w.weight3}) PutFloats(s, &f, 1);
    }
    // A negative index goes out as its unsigned bit pattern, and the decoder's cast brings it
    // back.
    for (int32_t i : m.triangles) PutU32(s, uint32_t(i));
    for (const Matrix4x4& b : m.bindposes) PutFloats(s, b.m.data(), b.m.size());
    for (const SubMeshDescriptor& d : m.subMeshes) PutU32(s, uint32_t(d.indexStart)), PutU32(s, uint32_t(d.indexCount));
    return s;
}

bool DecodeMeshArrays(std::string_view bytes, Mesh& m, std::string& error) {
    // 20 bytes are the tag and the four numbers after it, so the four reads below cannot run out
    // and their results need no test.
    if (bytes.size() < 20 || bytes.substr(0, 4) != "GMSH") {
        error = "mesh: not a mesh array entry";
        return false;
    }
    Cursor c{bytes.data() + 4, bytes.size() - 4};
    uint32_t version, nv, flags, ni, nb = 0, ns = 0;
    c.U32(version), c.U32(nv), c.U32(flags), c.U32(ni);
    // Version 1 knows the flags 1, 2 and 4, together 7; version 2 adds 8 for bone weights. An
    // unknown flag would change the size of a vertex, so it is refused.
    const uint32_t known = version == 2 ? 15u : 7u;
    if ((version != 1 && version != 2) || (flags & ~known)) {
        error = "mesh: unknown layout version or flags";
        return false;
    }
    if (version == 2 && !(c.U32(nb) && c.U32(ns))) {
        error = "mesh: the counts do not match the entry size";
        return false;
    }
    // Four-byte values for each vertex. Flags 3 give 3 + 3 + 2 = 8 values or 32 bytes, so 100
    // vertices with 300 indices need 3200 + 1200 = 4400 bytes.
    uint64_t per = 3 + ((flags & 1) ? 3 : 0) + ((flags & 2) ? 2 : 0) + ((flags & 4) ? 4 : 0) + ((flags & 8) ? 8 : 0);
    // Comes before the resizes, so the memory taken is in proportion to the bytes really there.
    // The sums are done in 64 bits, since 32-bit counts multiplied by these sizes could wrap.
    if (uint64_t(nv) * per * 4 + uint64_t(ni) * 4 + uint64_t(nb) * 64 + uint64_t(ns) * 8 != c.left) {
        error = "mesh: the counts do not match the entry size";
        return false;
    }
    bool ok = true;
    m.vertices.resize(nv);
    for (auto& v : m.vertices) ok = ok && c.F(v.x) && c.F(v.y) && c.F(v.z);
    m.normals.resize((flags & 1) ? nv : 0);
    for (auto& v : m.normals) ok = ok && c.F(v.x) && c.F(v.y) && c.F(v.z);
    m.uv.resize((flags & 2) ? nv : 0);
    for (auto& v : m.uv) ok = ok && c.F(v.x) && c.F(v.y);
    m.colors.resize((flags & 4) ? nv : 0);
    for (auto& v : m.colors) ok = ok && c.F(v.r) && c.F(v.g) && c.F(v.b) && c.F(v.a);
    // Does nothing but store 0 once ok is false; as in the loops around it, the first bad value
    // ends the reading while the loops run on.
    auto index = [&](int32_t& i) {
        uint32_t u = 0;
        ok = ok && c.U32(u);
        i = int32_t(u);
    };
    m.boneWeights.resize((flags & 8) ? nv : 0);
    for (auto& w : m.boneWeights) {
        index(w.boneIndex0), index(w.boneIndex1), index(w.boneIndex2), index(w.boneIndex3);
        ok = ok && c.F(w.weight0) && c.F(w.weight1) && c.F(w.weight2) && c.F(w.weight3);
    }
    m.triangles.resize(ni);
    for (auto& i : m.triangles) index(i);
    m.bindposes.resize(nb);
    for (auto& b : m.bindposes) {
        for (float& f : b.m) ok = ok && c.F(f);
    }
    m.subMeshes.resize(ns);
    for (auto& d : m.subMeshes) index(d.indexStart), index(d.indexCount);
    // The sizes matched, so the cursor cannot have run out, and a value that is not finite is the
    // one cause left. On failure the mesh is partly filled.
    if (!ok) error = "mesh: a value is not a finite number";
    return ok;
}

std::unique_ptr<BundleData> BundleReader::ParseFile(const std::string& path, std::string& error) {
    return OpenFile(path, error, false);
}

std::unique_ptr<BundleData> BundleReader::ParseHeadFile(const std::string& path, std::string& error) {
    return OpenFile(path, error, true);
}

std::unique_ptr<BundleData> BundleReader::ParseHeadMemory(const void* data, size_t size, std::string& error) {
    return ParseBytes(data, size, error, true);
}

std::unique_ptr<BundleData> BundleReader::OpenFile(const std::string& path, std::string& error, bool headOnly) {
    // A file that cannot be opened is not reported here: RawBytes then stays unusable, and libzip,
    // which opens the path for itself, supplies the message.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto open = LibzipOpener([path](zip_error_t& err) { return zip_source_file_create(path.c_str(), 0, -1, &err); });
    std::unique_ptr<BundleData> d = Parse(std::move(open), RawBytes::File(fd), error, headOnly);
    // Only now, because the RawBytes inside Parse borrowed the descriptor.
    if (fd >= 0) ::close(fd);
    return d;
}

std::unique_ptr<BundleData> BundleReader::ParseMemory(const void* data, size_t size, std::string& error) {
    return ParseBytes(data, size, error, false);
}

bool BundleReader::ListFile(const std::string& path, std::vector<EntryInfo>& out, std::string& error) {
    int code = 0;
    zip_t* za = nullptr;
    {
        ZipTimeLock zone;
        za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    }
    if (!za) {
        // zip_open hands back a bare code. It is made into a zip_error_t so that OpenError can
        // word it as for the other ways of opening.
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        error = OpenError(err);
        return false;
    }
    zip_int64_t n = zip_get_num_entries(za, 0);
    // A negative count skips the loop. Results are added behind whatever out already holds, and an
    // entry that libzip cannot describe is left out.
    for (zip_int64_t i = 0; i < n && uint64_t(i) < BundleLimits::kMaxEntries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
        out.push_back({st.name ? st.name : "", st.size, st.comp_size, st.comp_method == ZIP_CM_STORE});
    }
    zip_discard(za);
    return true;
}

BundleWriter::BundleWriter(std::string name, BundleKind kind) : m_name(std::move(name)), m_kind(kind) {}

int BundleWriter::NextId() { return m_nextId++; }

void BundleWriter::SetMainAsset(int id, AssetKind kind) {
    m_mainId = id;
    m_mainKind = kind;
}

void BundleWriter::AddObject(json doc) {
    // Keeps the counter ahead of ids chosen by the caller: after a document with id 40, NextId
    // gives 41. Smaller ids do not move it back. Whether an id is used twice is not checked here.
    if (doc.contains("id") && doc["id"].is_number_integer()) m_nextId = std::max(m_nextId, doc["id"].get<int>() + 1);
    m_objects.push_back(std::move(doc));
}

void BundleWriter::AddEntry(std::string name, std::string bytes, bool compress) {
    m_entries.push_back({std::move(name), std::move(bytes), compress});
}

void BundleWriter::AddScene(std::string name, json document) {
    // The name is copied into the manifest's list first, since the next line moves it away.
    m_sceneNames.push_back(name);
    m_scenes.emplace_back(std::move(name), document.dump());
}

int BundleWriter::AddTemplate(const std::string& name, json objectDocument) {
    int id = NextId();
    AddObject({{"id", id}, {"kind", "Template"}, {"name", name}, {"object", std::move(objectDocument)}});
    return id;
}

int BundleWriter::AddTexture(const Texture2D& t) {
    int id = NextId();
    // The id makes the entry's name unique among the writer's own: texture 3 gets "data/3.pixels".
    // The document names the same entry, and that is how ParsePayload finds it.
    std::string entry = "data/" + std::to_string(id) + ".pixels";
    AddObject({{"id", id},
               {"kind", "Texture"},
               {"name", t.GetName()},
               {"width", t.GetWidth()},
               {"height", t.GetHeight()},
               {"format", TextureFormatName(t.GetFormat())},
               {"pixels", entry}});
    const auto& px = t.GetPixelData();
    // Stored, not deflated: opening then costs a copy and a checksum.
    AddEntry(entry, std::string(px.begin(), px.end()), false);
    return id;
}

int BundleWriter::AddMesh(const Mesh& mesh) {
    int id = NextId();
    std::string entry = "data/" + std::to_string(id) + ".mesh";
    AddObject({{"id", id}, {"kind", "Mesh"}, {"name", mesh.GetName()}, {"data", entry}});
    AddEntry(entry, EncodeMeshArrays(mesh), true);
    return id;
}

int BundleWriter::AddBytesAsset(AssetKind kind, const std::string& name, std::string bytes, std::string_view ext) {
    int id = NextId();
    // The extension is appended as it is, so ext has to bring its own dot.
    std::string entry = "data/" + std::to_string(id) + std::string(ext);
    AddObject({{"id", id}, {"kind", AssetKindName(kind)}, {"name", name}, {"data", entry}});
    AddEntry(entry, std::move(bytes), true);
    return id;
}

json BundleWriter::Manifest() const {
    json m = {{"format", kBundleFormatId},
              {"version", kBundleFormatVersion},
              {"name", m_name},
              {"kind", m_kind == BundleKind::Scene ? "scene" : "asset"},
              {"scenes", m_sceneNames}};
    // Without a main asset the member is left out altogether, which the reader takes as none.
    if (m_mainId) m["main"] = {{"id", m_mainId}, {"kind", AssetKindName(m_mainKind)}};
    return m;
}

// The archive arrives as void* and must be an open zip_t. Once the entries are in, zip_close
// writes it out and ends the handle, so the caller must not use the handle again after a success.
bool BundleWriter::Build(void* archive, std::string& error) const {
    auto* za = static_cast<zip_t*>(archive);
    // The texts live until zip_close reads them.
    auto manifest = std::make_shared<std::string>(Manifest().dump(2));
    auto objects = std::make_shared<std::string>(json{{"objects", m_objects}}.dump(1));
    std::vector<std::pair<std::string, const std::string*>> all;
    all.emplace_back("manifest.json", manifest.get());
    // The reader demands objects.json in an asset bundle, so it is written there even with an
    // empty list.
    if (m_kind == BundleKind::Asset || !m_objects.empty()) all.emplace_back("objects.json", objects.get());
    for (const auto& [n, doc] : m_scenes) all.emplace_back("scenes/" + n + ".json", &doc);
    std::set<std::string> seen;
    auto add = [&](const std::string& name, const std::string& bytes, bool compress) {
        if (!seen.insert(name).second) {
            error = "entry '" + name + "' added twice";
            return false;
        }
        // libzip keeps the pointer and copies nothing. The bytes belong to the strings here or to
        // the writer's members, which do not change while Build runs.
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        zip_int64_t idx = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // A successful zip_file_add takes over the source; after a failure it has to be freed
            // here.
            if (src) zip_source_free(src);
            error = "cannot add '" + name + "': " + zip_strerror(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(idx), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // Replaces the time of writing, which would otherwise make two packs of the same input
        // differ.
        zip_file_set_mtime(za, zip_uint64_t(idx), kFixedMtime, 0);
        return true;
    };
    for (const auto& [n, p] : all) {
        if (!add(n, *p, true)) return false;
    }
    for (const Entry& e : m_entries) {
        if (!add(e.name, e.bytes, e.compress)) return false;
    }
    int closed = 0;
    {
        ZipTimeLock zone;
        // The entries' bytes are read, compressed and written only here, so most write errors show
        // up now and not when an entry is added.
        closed = zip_close(za);
    }
    if (closed != 0) {
        error = std::string("cannot write the container: ") + zip_strerror(za);
        // After a failed zip_close the archive is still open: its error text can be read first,
        // and then it has to be discarded.
        zip_discard(za);
        return false;
    }
    return true;
}

bool BundleWriter::WriteFile(const std::string& path, std::string& error) const {
    AtomicFile file(path);
    if (!file.IsOpen()) {
        error = file.Error();
        return false;
    }
    int code = 0;
    zip_t* za = zip_open(file.TemporaryPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        error = "cannot create '" + file.TemporaryPath() + "'";
        return false;
    }
    // Build closes the archive when it succeeds, so the temporary file is complete before Commit
    // runs. A failure returns before Commit.
    if (!Build(za, error)) return false;
    if (!file.Commit(&error)) {
        error = "cannot move the bundle into place: " + error;
        return false;
    }
    return true;
}

bool BundleWriter::WriteMemory(std::string& out, std::string& error) const {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!src) {
        error = OpenError(err);
        return false;
    }
    // Takes a second reference. zip_close gives up the archive's own, and without this one the
    // source would be gone before the finished bytes could be read from it.
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(src);
        error = OpenError(err);
        return false;
    }
    zip_error_fini(&err);
    if (!Build(za, error)) {
        zip_source_free(src);
        return false;
    }
    bool ok = zip_source_open(src) == 0;
    if (ok) {
        // The size is found by going to the end and asking for the position; then the source is
        // set back to the start, or the read would return nothing.
        zip_source_seek(src, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        out.resize(size > 0 ? size_t(size) : 0);
        // One read has to deliver the whole container; a shorter result counts as a failure.
        ok = size >= 0 && zip_source_read(src, out.data(), out.size()) == size;
        zip_source_close(src);
    }
    zip_source_free(src);
    if (!ok) error = "cannot read the written container back";
    return ok;
}

}  // namespace engine
