#pragma once
// A failed socket operation, described the way the connection layer's log
// lines name it: the Windows Sockets error code and its name (the lines were
// written against those codes; this keeps them comparable on every platform),
// plus the system's own message. A plain value: the receive reports it in its
// result, the resolver throws it inside a CSocketException.

#include <cstdint>
#include <string>

namespace CNet {

struct CSocketError {
    // The Windows Sockets codes the connect path tests for.
    static constexpr int32_t WOULD_BLOCK = 10035;
    static constexpr int32_t IN_PROGRESS = 10036;

    int32_t code = 0;
    std::string name;
    std::string message;

    // From an errno value of a socket call.
    static CSocketError FromErrno(int err);
    // From a getaddrinfo result code (and errno for EAI_SYSTEM).
    static CSocketError FromResolver(int gaiCode, int err);
};

}  // namespace CNet
