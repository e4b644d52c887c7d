/*
 * Asks the system for the host name and for the IPv4 addresses of a name, turning a failure of
 * either call into a std::runtime_error.
 */
#include "host/LocalHost.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace host {

std::string LocalHost::HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the array is offered, so the last zero stays even if the name is cut.
    if (gethostname(name, sizeof name - 1) != 0) throw std::runtime_error("gethostname failed");
    return name;
}

std::vector<std::string> LocalHost::ResolveIPv4(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) throw std::runtime_error("resolving " + name + ": " + gai_strerror(rc));
    std::vector<std::string> out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
    }
    freeaddrinfo(list);
    return out;
}

}  // namespace host
