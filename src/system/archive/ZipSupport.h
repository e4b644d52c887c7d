#pragma once
// libzip pieces shared by the zip wrappers and the core helpers that unpack
// and pack archives: libzip's error texts, the checks that keep entries
// inside the folder being unpacked into, and the safe writing of one entry.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class ZipSupport {
public:
    // A failure carrying libzip's (or our own) text.
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // An entry refused for its name or kind (it could land outside the
    // folder, or is a link), as against one that failed to be written.
    struct Refused : Failure {
        using Failure::Failure;
    };

    // Caps on what unpacking may inflate, so a small hostile archive cannot
    // fill memory or disk. Far above real content; the settings
    // "zip_max_entry_bytes", "zip_max_archive_bytes" and "zip_max_ratio" may
    // change them. The ratio is only checked once an entry (or the archive)
    // inflates to more than kRatioFloor bytes, since small files of one
    // repeated byte legitimately shrink a thousandfold.
    struct Limits {
        uint64_t entryBytes = uint64_t{512} << 20;
        uint64_t archiveBytes = uint64_t{4} << 30;
        uint64_t ratio = 200;
    };
    static constexpr uint64_t kRatioFloor = uint64_t{1} << 20;
    static Limits GetLimits();
    static void SetLimits(const Limits& limits);

    // Checks the sizes the archive declares against the limits before
    // anything is inflated: every entry that passes `counted` (all when
    // empty) is summed. Throws Failure naming the entry and the limit.
    // Reading an entry never yields more than its declared size (see
    // ReadEntry, WriteEntryFile), so these checks bound what is inflated.
    static void CheckLimits(zip_t* za, const std::vector<zip_uint64_t>& entries);

    static std::string ErrorText(zip_error_t* error);  // also finishes the error
    static std::string ErrorTextOfCode(int code);

    // Refuses names that could reach outside the output folder or mean
    // something else on another system (SafeName::IsConfinedEntry).
    static void CheckEntryName(const std::string& name);
    // Whether the entry records a symbolic link (Unix mode in its attributes).
    static bool IsLinkEntry(zip_t* za, zip_uint64_t index);

    // The canonical path of an existing folder with a trailing "/".
    static std::string RootPrefix(const std::string& folder);
    // joined is the output folder and the entry name joined as text. The
    // result is resolved through existing links and checked to lie inside
    // rootPrefix; a file's own name is not resolved, since the file replaces
    // whatever is there, a link included. Throws Failure when outside.
    static std::filesystem::path ConfinedTarget(const std::string& joined, const std::string& rootPrefix,
                                                bool isDirectory, const std::string& name);

    // Copies the entry into target in pieces of the given size, through a
    // temporary file beside it renamed over it at the end: a failure leaves
    // no half-written file and a link at the target is replaced, not
    // followed. The target's folder must exist.
    static void WriteEntryFile(zip_t* za, zip_uint64_t index, const std::filesystem::path& target, size_t piece);

    // The whole entry, read in pieces of the given size.
    static std::vector<uint8_t> ReadEntry(zip_t* za, zip_uint64_t index, size_t piece);

    // libzip removes an archive that ends without entries; this writes the
    // 22 bytes of a valid empty one.
    static void WriteEmptyArchive(const std::string& path);
};
