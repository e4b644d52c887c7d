#pragma once
// The resolver's failure: a name that cannot be resolved.

#include "system/net/CNet/CSocketError.h"

#include <stdexcept>

namespace CNet {

class CSocketException : public std::runtime_error {
public:
    explicit CSocketException(const CSocketError& error) : std::runtime_error(error.message) {}
};

}  // namespace CNet
