/*
 * Maps a download URL to one file on disk and stores, loads or clears it there. FileFor ties a URL
 * to its path: Load calls it itself, while Store takes a path worked out beforehand. When hashing
 * fails the path is empty, and both then return false. No state is held here, so the folder is
 * asked for again on each call.
 */
#include "engine/BundleCache.h"

#include <openssl/evp.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char* d = "0123456789abcdef";
    std::string out;
    // High nibble first: byte 0x3A becomes "3a", so a 32-byte digest gives 64 characters.
    for (unsigned int i = 0; i < length; ++i) out += {d[digest[i] >> 4], d[digest[i] & 15]};
    return out;
}

}  // namespace

std::string BundleCache::Folder() { return (fs::path(Application::GetPersistentDataPath()) / "bundle_cache").string(); }

std::string BundleCache::FileFor(std::string_view url) {
    std::string hash = Sha256Hex(url);
    if (hash.empty()) return {};
    return (fs::path(Folder()) / (hash + ".ab")).string();
}

bool BundleCache::IsCachedScheme(std::string_view url) {
    return url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
}

bool BundleCache::Store(const std::string& file, const std::vector<uint8_t>& bytes) {
    if (file.empty()) return false;
    return AtomicFile::Write(file, bytes, nullptr, /*makeFolders*/ true);
}

bool BundleCache::Load(std::string_view url, std::vector<uint8_t>& out) {
    const std::string file = FileFor(url);
    std::error_code ec;
    // The error_code overload makes a file system error count as a miss instead of throwing.
    if (file.empty() || !fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool BundleCache::Clear() {
    const fs::path folder(Folder());
    std::error_code ec;
    // A missing folder also gives false, but only a failed removal is logged.
    if (!fs::exists(folder, ec)) return false;
    fs::remove_all(folder, ec);
    if (ec) {
        Log::Error("Cannot clear the bundle download cache '" + folder.string() + "': " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
