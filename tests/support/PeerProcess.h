#pragma once
// Starts a Python test peer from tests/peers, reads the ports it announces on
// its first line of output, and stops it again. The first line is either a
// bare port number or "READY name=port name=port ...". Peers that take
// line-delimited JSON commands on a port named "control" can be driven with
// Call(). The peer's stdin is a pipe that reaches end-of-file when this
// process ends (even by a crash); peers should exit then.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

namespace support {

class PeerProcess {
public:
    // script: a file name under GAME_PEERS_DIR, or a path. Throws
    // std::runtime_error when the peer cannot be started or announces nothing.
    explicit PeerProcess(const std::string& script, const std::vector<std::string>& args = {},
                         std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The port announced under name; without a name, the first one announced.
    int Port(const std::string& name = {}) const;
    const std::string& ReadyLine() const { return m_readyLine; }

    // One JSON command on the "control" port; returns the peer's JSON answer.
    // Throws std::runtime_error when the peer does not answer within the
    // command's own "timeout" (seconds) plus a margin.
    nlohmann::json Call(const nlohmann::json& command);

    // Ends the peer (SIGTERM, then SIGKILL after a grace period); idempotent.
    void Stop();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_stdin = -1;
    int m_control = -1;
    std::string m_readyLine;
    std::string m_pending;  // bytes read from the control socket after the last line
    std::vector<std::pair<std::string, int>> m_ports;
};

}  // namespace support
