#pragma once
// The asynchronous bundle request: fetches a bundle through the web request
// (file:// URLs, plain paths, http and https), then reads and parses it on a
// worker thread; the bundle is built on the main thread at step 5 of a later
// frame, where the request completes. A finished request holds the error
// text (empty on success), the bundle or none, and the raw bytes.
//
// A bundle fetched over http(s) that parses is kept in the download cache
// (BundleCache); the next request of that URL takes the cached copy when the
// server cannot be reached (no answer at all; an HTTP error stays an error),
// or at once, without a transfer, when asked to with SetUseCache(true).
// AssetBundle::ClearDownloadCache empties it.
//
//   auto r = BundleRequest::Get(url);
//   r->Send();
//   co_await r;
//   if (r->GetAssetBundle()) ...

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"

namespace engine {

class BundleRequest : public Object, public Pending {
public:
    static Ref<BundleRequest> Get(std::string url);

    // Starts the transfer; returns this. Sending twice is ignored.
    BundleRequest& Send();
    // Before Send: take a cached copy of the URL, when there is one, in place
    // of the transfer.
    BundleRequest& SetUseCache(bool use) {
        m_useCache = use;
        return *this;
    }
    // True when the bytes came from the download cache.
    bool IsFromCache() const { return m_fromCache; }

    bool IsDone() const override { return m_done; }
    bool IsSuccess() const { return m_done && m_error.empty(); }
    const std::string& GetError() const { return m_error; }
    const Ref<AssetBundle>& GetAssetBundle() const { return m_bundle; }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    const std::string& GetUrl() const { return m_url; }
    // The transfer's progress; 1 when done.
    float GetProgress() const;
    // The underlying request (headers, response code); none before Send and
    // when the cache served the request without a transfer.
    const Ref<WebRequest>& GetWebRequest() const { return m_web; }

    // Bundle requests whose parsing runs now.
    static size_t ParsingCount();

    struct Work;

private:
    explicit BundleRequest(std::string url) : Object("BundleRequest"), m_url(std::move(url)) {}
    void OnTransferDone(WebRequest& web);
    // Parses the bytes on a worker; a non-empty cacheFile keeps them there
    // once they parse.
    void StartParse(std::string cacheFile);
    void Finish(std::string error, Ref<AssetBundle> bundle);

    std::string m_url;
    Ref<WebRequest> m_web;
    std::vector<uint8_t> m_data;
    std::string m_error;
    Ref<AssetBundle> m_bundle;
    bool m_sent = false;
    bool m_done = false;
    bool m_useCache = false;
    bool m_fromCache = false;
};

inline Until operator co_await(const Ref<BundleRequest>& request) {
    Ref<BundleRequest> keep = request;
    return Until(std::shared_ptr<const Pending>(request.raw(), [keep](const Pending*) mutable { keep.reset(); }));
}

}  // namespace engine
