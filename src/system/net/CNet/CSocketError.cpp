/*
 * Translates errno values and getaddrinfo results into a Windows Sockets code and name, with the
 * local system's message text beside them. FromErrno searches a fixed table, and FromResolver
 * handles the resolver's own codes and passes system errors on to FromErrno. Anything unlisted
 * becomes code -1, "SocketError", and still carries the system's text.
 */
#include "system/net/CNet/CSocketError.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace CNet {
namespace {

struct Mapping {
    int err;
    int32_t code;
    const char* name;
};

// The first match wins. On Linux EAGAIN has the same value as EWOULDBLOCK, so it needs no row of
// its own. ECONNREFUSED, for example, gives 10061 and "ConnectionRefused".
constexpr Mapping kErrno[] = {
    {EINTR, 10004, "Interrupted"},
    {EBADF, 10009, "OperationAborted"},
    {EACCES, 10013, "AccessDenied"},
    {EFAULT, 10014, "Fault"},
    {EINVAL, 10022, "InvalidArgument"},
    {EMFILE, 10024, "TooManyOpenSockets"},
    {EWOULDBLOCK, CSocketError::WOULD_BLOCK, "WouldBlock"},
    {EINPROGRESS, CSocketError::IN_PROGRESS, "InProgress"},
    {EALREADY, 10037, "AlreadyInProgress"},
    {ENOTSOCK, 10038, "NotSocket"},
    {EDESTADDRREQ, 10039, "DestinationAddressRequired"},
    {EMSGSIZE, 10040, "MessageSize"},
    {EPROTOTYPE, 10041, "ProtocolType"},
    {ENOPROTOOPT, 10042, "ProtocolOption"},
    {EPROTONOSUPPORT, 10043, "ProtocolNotSupported"},
    {EOPNOTSUPP, 10045, "OperationNotSupported"},
    {EAFNOSUPPORT, 10047, "AddressFamilyNotSupported"},
    {EADDRINUSE, 10048, "AddressAlreadyInUse"},
    {EADDRNOTAVAIL, 10049, "AddressNotAvailable"},
    {ENETDOWN, 10050, "NetworkDown"},
    {ENETUNREACH, 10051, "NetworkUnreachable"},
    {ENETRESET, 10052, "NetworkReset"},
    {ECONNABORTED, 10053, "ConnectionAborted"},
    {ECONNRESET, 10054, "ConnectionReset"},
    {ENOBUFS, 10055, "NoBufferSpaceAvailable"},
    {EISCONN, 10056, "IsConnected"},
    {ENOTCONN, 10057, "NotConnected"},
    {EPIPE, 10058, "Shutdown"},
    {ETIMEDOUT, 10060, "TimedOut"},
    {ECONNREFUSED, 10061, "ConnectionRefused"},
    {EHOSTDOWN, 10064, "HostDown"},
    {EHOSTUNREACH, 10065, "HostUnreachable"},
};

}  // namespace

CSocketError CSocketError::FromErrno(int err) {
    for (const auto& m : kErrno)
        if (m.err == err) return {m.code, m.name, std::strerror(err)};
    return {-1, "SocketError", std::strerror(err)};
}

CSocketError CSocketError::FromResolver(int gaiCode, int err) {
    switch (gaiCode) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        // Not every system defines this code, hence the guard; where it exists, a name without an
        // address is reported like an unknown name.
        case EAI_NODATA:
#endif
            return {11001, "HostNotFound", gai_strerror(gaiCode)};
        case EAI_AGAIN:
            return {11002, "TryAgain", gai_strerror(gaiCode)};
        case EAI_FAIL:
            return {11003, "NoRecovery", gai_strerror(gaiCode)};
        case EAI_FAMILY:
            return {10047, "AddressFamilyNotSupported", gai_strerror(gaiCode)};
        // Here the real cause is in errno, so the caller has to read errno right after
        // getaddrinfo, before another call can change it.
        case EAI_SYSTEM:
            return FromErrno(err);
        // ConnectSocket also lands here with code 0 when the lookup succeeds but yields no address
        // list.
        default:
            return {-1, "SocketError", gai_strerror(gaiCode)};
    }
}

}  // namespace CNet
