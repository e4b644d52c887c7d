/*
 * Runs a Python script as a child process and talks to it over two channels: its stdout, read for
 * one announcement line, and a loopback TCP socket for JSON commands. The constructor spawns the
 * child, waits for that line and collects the ports from it; Call looks up the control port among
 * them and opens the socket on first use. ReadLine serves both channels and leaves surplus bytes
 * in a buffer the caller owns. Stop marks what it has released with -1, so the failure paths, the
 * destructor and tests can all call it.
 */
#include "support/PeerProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace support {
namespace {

// Reads one line from fd, waiting at most until deadline.
bool ReadLine(int fd, std::string& pending, std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto nl = pending.find('\n');
        // Bytes after the newline wait in pending for the next call: "a\nb" gives the line "a" and
        // leaves "b".
        if (nl != std::string::npos) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            return true;
        }
        // Computed anew on each pass, so interrupted polls and partial lines do not stretch the
        // total wait. Less than a millisecond left rounds down to 0 and counts as expired.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the other end has closed; an unfinished line is then a failure, not a result.
        if (n <= 0) return false;
        pending.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args,
                         std::chrono::milliseconds startTimeout) {
    std::string path = script.find('/') == std::string::npos ? std::string(GAME_PEERS_DIR) + "/" + script : script;
    // Our ends are close-on-exec, so no other child inherits them. The
    // peer's stdin is a pipe we never write: it reads end-of-file as soon as
    // this process is gone, even after a crash, and the peer then exits.
    int pipefd[2];
    int stdinfd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("PeerProcess: pipe failed");
    if (::pipe2(stdinfd, O_CLOEXEC) != 0) {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        throw std::runtime_error("PeerProcess: pipe failed");
    }

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps these two ends as
    // its stdout and stdin while the original pipe descriptors close on exec.
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, stdinfd[0], STDIN_FILENO);

    // With -u Python does not buffer its output; otherwise the ready line could sit in the peer's
    // buffer until the start timeout.
    std::vector<std::string> argvStore{"python3", "-u", path};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argvStore's strings, so argvStore must be complete before this loop
    // and stay unchanged until the spawn.
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int rc = ::posix_spawnp(&m_pid, "python3", &fa, nullptr, argv.data(), environ);
    // The child's pipe ends are closed here too: while this process held the write end, a dead
    // peer would not show as end-of-file in ReadLine.
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    ::close(stdinfd[0]);
    m_stdout = pipefd[0];
    m_stdin = stdinfd[1];
    if (rc != 0) {
        // After a failed spawn the pid has no meaning; -1 keeps Stop from signalling it. Stop is
        // called by hand because a throwing constructor does not run the destructor.
        m_pid = -1;
        Stop();
        throw std::runtime_error("PeerProcess: cannot start python3 " + path + ": " + std::strerror(rc));
    }

    std::string pending;
    if (!ReadLine(m_stdout, pending, m_readyLine, std::chrono::steady_clock::now() + startTimeout)) {
        Stop();
        throw std::runtime_error("PeerProcess: " + path + " announced no port");
    }
    // "READY a=1 b=2" or a bare number.
    size_t pos = 0;
    // "READY http=8080 control=8081" gives ("http", 8080) and ("control", 8081); READY itself is
    // dropped because it is not all digits. A bare "8080" gives ("", 8080).
    while (pos < m_readyLine.size()) {
        size_t end = m_readyLine.find(' ', pos);
        if (end == std::string::npos) end = m_readyLine.size();
        std::string tok = m_readyLine.substr(pos, end - pos);
        pos = end + 1;
        auto eq = tok.find('=');
        std::string name = eq == std::string::npos ? std::string() : tok.substr(0, eq);
        std::string value = eq == std::string::npos ? tok : tok.substr(eq + 1);
        if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
            m_ports.emplace_back(name, std::stoi(value));
    }
    if (m_ports.empty()) {
        Stop();
        throw std::runtime_error("PeerProcess: no port in \"" + m_readyLine + "\"");
    }
}

PeerProcess::~PeerProcess() { Stop(); }

int PeerProcess::Port(const std::string& name) const {
    // front() is valid because the constructor throws when no port was found.
    if (name.empty()) return m_ports.front().second;
    for (auto& [n, p] : m_ports)
        if (n == name) return p;
    throw std::runtime_error("PeerProcess: no port named " + name + " in \"" + m_readyLine + "\"");
}

nlohmann::json PeerProcess::Call(const nlohmann::json& command) {
    if (m_control < 0) {
        m_control = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Port("control")));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_control, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_control);
            m_control = -1;
            throw std::runtime_error("PeerProcess: cannot reach the control port");
        }
    }
    std::string line = command.dump() + "\n";
    for (size_t sent = 0; sent < line.size();) {
        // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(m_control, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("PeerProcess: control send failed");
        sent += static_cast<size_t>(n);
    }
    // The margin lets the peer report its own timeout first: "timeout": 2 waits up to 7 seconds
    // here, and a command without one waits up to 10.
    double timeout = command.value("timeout", 5.0) + 5.0;
    std::string answer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(timeout * 1000));
    if (!ReadLine(m_control, m_pending, answer, deadline))
        throw std::runtime_error("PeerProcess: no answer to " + command.dump());
    return nlohmann::json::parse(answer);
}

void PeerProcess::Stop() {
    if (m_control >= 0) {
        ::close(m_control);
        m_control = -1;
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        // 100 polls 10 ms apart give the peer about one second to exit after SIGTERM.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // The child is reaped now and its pid may be reused, so it must not be signalled
                // again.
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    if (m_stdout >= 0) {
        ::close(m_stdout);
        m_stdout = -1;
    }
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
}

}  // namespace support
