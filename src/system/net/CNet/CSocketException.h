#pragma once
// A failed socket operation, described the way the connection layer's log
// lines name it: the Windows Sockets error code and its name (the lines were
// written against those codes; this keeps them comparable on every platform),
// plus the system's own message.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace CNet {

class CSocketException : public std::runtime_error {
public:
    // The Windows Sockets codes the connect path tests for.
    static constexpr int32_t WOULD_BLOCK = 10035;
    static constexpr int32_t IN_PROGRESS = 10036;

    CSocketException(int32_t code, std::string name, std::string message);

    // From an errno value of a socket call.
    static CSocketException FromErrno(int err);
    // From a getaddrinfo result code (and errno for EAI_SYSTEM).
    static CSocketException FromResolver(int gaiCode, int err);

    int32_t ErrorCode() const { return m_code; }
    const std::string& ErrorName() const { return m_name; }

private:
    int32_t m_code;
    std::string m_name;
};

}  // namespace CNet
