#pragma once
// The one way a file is replaced: the bytes go to a temporary file in the
// target's folder, which is flushed to disk (fsync), renamed over the target
// and the folder flushed too. A crash at any moment leaves the old file or
// the new one, never a mix; a failure leaves the old one and no temporary.
//
//   AtomicFile out(path);            // opens the temporary
//   out.Append(bytes, size) ...;     // any number of pieces
//   out.Commit(&error);              // flush, rename, flush the folder
//
// Destroying an uncommitted one removes its temporary.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // The folder must exist (or makeFolders creates it).
    explicit AtomicFile(const std::filesystem::path& target, bool makeFolders = false);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the last step failed ("cannot create ...", "cannot write ...").
    const std::string& Error() const { return m_error; }
    // The temporary's path, for writers that need a name (a library that
    // writes the file itself); Commit still flushes and renames it.
    const std::string& TemporaryPath() const { return m_temp; }

    // For content the client fetches again when it does not open (downloaded
    // bundles): the same rename at Commit, without the two flushes. A killed
    // process still leaves the old file or the new one; only a power cut may
    // leave a damaged file, which the loader refuses and downloads again.
    void SkipFlush() { m_flush = false; }

    bool Append(const void* data, size_t size);
    bool Append(std::string_view text) { return Append(text.data(), text.size()); }
    // Flushes, renames over the target, flushes the folder. False (and the
    // old file kept) on any failure; error, when given, says why.
    bool Commit(std::string* error = nullptr);
    void Discard();

    // The whole file in one call.
    static bool Write(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string* error = nullptr,
                      bool makeFolders = false);
    static bool Write(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr,
                      bool makeFolders = false);

    // For a file already written whole beside the target (a download checked
    // before it may count): flushes it, renames it over the target and
    // flushes the folder. The written file is gone either way.
    static bool Replace(const std::filesystem::path& written, const std::filesystem::path& target,
                        std::string* error = nullptr);

private:
    bool Fail(const std::string& what);

    std::filesystem::path m_target;
    std::string m_temp;
    bool m_flush = true;
    int m_fd = -1;
    std::string m_error;
};

}  // namespace engine
