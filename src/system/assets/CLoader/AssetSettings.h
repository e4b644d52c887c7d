#pragma once
// Settings the loader reads (the local copy first, then the shipped one).
// The disguise key is one of them and is never written to the log.

#include <cstdint>
#include <string>

namespace CLoader {

struct AssetSettings {
    // host[:port] of the fallback bundle download.
    static inline const std::string key_fallback_cdn_host = "fallback_cdn_host";
    // Seconds the blocking fallback download may take (default 10).
    static inline const std::string key_fallback_timeout = "fallback_download_timeout";
    // Key text of the disguised bundles of the iOS package.
    static inline const std::string key_crypto_key_ios = "crypto_key_ios";

    static std::string Get(const std::string& key);
    static int64_t GetInt(const std::string& key, int64_t fallback);
};

}  // namespace CLoader
