#pragma once
// Bundles downloaded over http(s), kept in "bundle_cache/" under the writable
// data folder. A file is named by the SHA-256 of its URL (never by URL text)
// and is written to a temporary name first, then renamed, so a reader sees a
// whole file or none.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BundleCache {
public:
    // The cache folder under the current writable data folder.
    static std::string Folder();
    // The cache file of a URL (it may not exist).
    static std::string FileFor(std::string_view url);
    // True for http:// and https:// URLs, the only ones cached.
    static bool IsCachedScheme(std::string_view url);

    // Writes bytes under the given cache file; false (nothing left behind)
    // when it cannot. Safe off the main thread.
    static bool Store(const std::string& file, const std::vector<uint8_t>& bytes);
    // Reads the cached copy of a URL; false when there is none.
    static bool Load(std::string_view url, std::vector<uint8_t>& out);
    // Removes the cache folder; true when there was one and it went.
    static bool Clear();
};

}  // namespace engine
