/*
 * Starts a Python peer as a child process, learns its ports from the one line of JSON it prints,
 * then drives it with small HTTP exchanges on its control port. If any step of the start fails,
 * the ports stay 0. Route, Clear and Requests all go through Control, which opens a new connection
 * for each call. The destructor stops the child and reaps it.
 */
#include "support/HttpPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#ifndef GAME_PEERS_DIR
#error "GAME_PEERS_DIR must name tests/peers"
#endif

namespace support {

namespace {

int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

HttpPeer::HttpPeer(const std::vector<Tls>& tls) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::vector<std::string> args = {"python3", std::string(GAME_PEERS_DIR) + "/http_peer.py"};
    for (const auto& t : tls) {
        args.insert(args.end(), {"--tls", t.name, t.cert, t.key});
    }
    pid_t pid = fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so of these pipes the child keeps only its
        // stdin and stdout across execvp.
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_pid = pid;
    m_stdin = in[1];
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // If the child died early, the read hits end of file and line is empty; with exceptions off,
    // parse then yields a discarded value, which is not an object.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return;
    m_controlPort = j.value("control", 0);
    for (auto& [name, port] : j["tls"].items()) m_tlsPorts[name] = port.get<int>();
    m_httpPort = j.value("http", 0);
}

HttpPeer::~HttpPeer() {
    if (m_stdin >= 0) ::close(m_stdin);
    // A failed fork leaves m_pid at -1, and kill with -1 would signal every process this user may
    // signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int st = 0;
        ::waitpid(m_pid, &st, 0);
    }
}

int HttpPeer::TlsPort(const std::string& name) const {
    auto it = m_tlsPorts.find(name);
    return it == m_tlsPorts.end() ? 0 : it->second;
}

std::string HttpPeer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_httpPort) + path;
}

std::string HttpPeer::TlsUrl(const std::string& name, const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(TlsPort(name)) + path;
}

std::string HttpPeer::HostPort() const { return "127.0.0.1:" + std::to_string(m_httpPort); }

// Sends one request and returns the reply's body, or an empty string when the connection fails or
// no blank line ends the headers. The reply is read until the peer closes the connection.
std::string HttpPeer::Control(const std::string& method, const std::string& path, const std::string& body) const {
    int fd = ConnectLoopback(m_controlPort);
    if (fd < 0) return {};
    std::string req = method + " " + path +
                      " HTTP/1.0\r\nHost: control\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                      body;
    size_t off = 0;
    while (off < req.size()) {
        // send may take only part of the data, so off advances by n. MSG_NOSIGNAL turns a closed
        // connection into an error here instead of a SIGPIPE that ends the test program.
        ssize_t n = ::send(fd, req.data() + off, req.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += size_t(n);
    }
    std::string resp;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) resp.append(buf, size_t(n));
    ::close(fd);
    auto pos = resp.find("\r\n\r\n");
    return pos == std::string::npos ? std::string() : resp.substr(pos + 4);
}

void HttpPeer::Route(const std::string& path, const nlohmann::json& rules) {
    // A single rule object R is sent as the list [R]; an array goes as it is.
    nlohmann::json body = {{"path", path}, {"rules", rules.is_array() ? rules : nlohmann::json::array({rules})}};
    Control("POST", "/route", body.dump());
}

void HttpPeer::Clear() { Control("POST", "/clear", "{}"); }

nlohmann::json HttpPeer::Requests() const {
    auto j = nlohmann::json::parse(Control("GET", "/requests", ""), nullptr, false);
    return j.is_array() ? j : nlohmann::json::array();
}

std::vector<nlohmann::json> HttpPeer::RequestsFor(const std::string& path) const {
    std::vector<nlohmann::json> out;
    for (auto& r : Requests())
        if (r.value("path", "") == path) out.push_back(r);
    return out;
}

// Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then writes
// back into a.
int HttpPeer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

}  // namespace support
