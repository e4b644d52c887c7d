#pragma once
// The one entry loop every unpacking path uses (the zip wrapper, the
// helpers' unpacking, the first-run unpacking, sub-package archives, the hot
// update): the sizes the archive declares are checked against the zip caps
// (ZipSupport::Limits) before anything is written, every entry is confined
// to the folder (no "..", no links followed) and written through a temporary
// file renamed into place. Callers differ only in what a failing entry does
// and what they are told per entry, which the Plan holds.

#include <zip.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

class ArchiveUnpacker {
public:
    struct Entry {
        zip_uint64_t index = 0;
        std::string name;
        bool isDirectory = false;
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        std::time_t modificationTime = 0;
    };

    struct Plan {
        size_t piece = 64 * 1024;
        // Creates a file entry's missing folders (archives packed without
        // folder entries); when false such an entry fails.
        bool makeFolders = true;
        // False skips the entry.
        std::function<bool(const Entry&)> before;
        std::function<void(const Entry&)> after;
        // Each folder an entry made or reached (folder entries and the
        // folders of file entries).
        std::function<void(const std::filesystem::path&)> folderReached;
        // A failing entry; rethrowing stops the unpacking. Empty: stop.
        std::function<void(const Entry&, const std::exception&)> failed;
        // Entries without a name.
        std::function<void(const Entry&)> unnamed;
    };

    // Unpacks an open archive into folder (created when missing). Throws
    // ZipSupport::Failure when the archive is over the caps (nothing
    // written) and whatever a failing entry throws when plan.failed does not
    // take it.
    static void Run(zip_t* za, const std::string& folder, const Plan& plan);

    // The launcher's form, for any thread: a failing entry is logged
    // ("[ZipUtility.UnzipFile]: ...") and the others still written; an
    // archive over the caps writes nothing. Progress can be read while it
    // runs.
    struct Progress {
        std::atomic<int64_t> compressedDone{0};  // compressed sizes of the file entries handled
        std::atomic<int32_t> filesHandled{0};
        // Read once the unpacking has returned.
        bool opened = false;
        bool refused = false;  // over the caps, or the folder could not be made
        int32_t failedEntries = 0;
        bool Whole() const { return opened && !refused && failedEntries == 0; }
    };
    static void Unpack(const std::string& archive, const std::string& folder, Progress& progress);
};
