#pragma once
// Unpacks one archive file into a folder on any thread, entry by entry:
// every entry confined to the folder (no "..", no links followed, written
// through a temporary file renamed into place), missing folders created, a
// failing entry logged ("[ZipUtility.UnzipFile]: ...") and the others still
// written. Progress can be read while it runs.

#include <atomic>
#include <cstdint>
#include <string>

class ArchiveUnpacker {
public:
    struct Progress {
        std::atomic<int64_t> compressedDone{0};  // compressed sizes of the file entries handled
        std::atomic<int32_t> filesHandled{0};
        // Read once the unpacking has returned.
        bool opened = false;
        int32_t failedEntries = 0;
        bool Whole() const { return opened && failedEntries == 0; }
    };
    static void Unpack(const std::string& archive, const std::string& folder, Progress& progress);
};
