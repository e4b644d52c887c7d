#pragma once
// Runs tests/peers/http_peer.py for one test and talks to its control port
// with plain sockets (not with the code under test): routes answers per path
// and reads back every request the peer recorded.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace support {

class HttpPeer {
public:
    struct Tls {
        std::string name, cert, key;
    };

    // Starts the peer; check Ok() after.
    explicit HttpPeer(const std::vector<Tls>& tls = {});
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    bool Ok() const { return m_httpPort > 0; }
    int HttpPort() const { return m_httpPort; }
    int TlsPort(const std::string& name) const;
    // "http://127.0.0.1:<port>" + path
    std::string Url(const std::string& path) const;
    std::string TlsUrl(const std::string& name, const std::string& path) const;
    // "127.0.0.1:<port>"
    std::string HostPort() const;

    // Answers for a path, see the peer's doc string for the rule fields.
    void Route(const std::string& path, const nlohmann::json& rules);
    void Clear();
    nlohmann::json Requests() const;
    // Recorded requests for one path.
    std::vector<nlohmann::json> RequestsFor(const std::string& path) const;

    // A port on which nothing listens (bound, then closed).
    static int ClosedPort();

private:
    std::string Control(const std::string& method, const std::string& path, const std::string& body) const;

    int m_pid = -1;
    int m_stdin = -1;
    int m_httpPort = 0;
    int m_controlPort = 0;
    std::map<std::string, int> m_tlsPorts;
};

}  // namespace support
