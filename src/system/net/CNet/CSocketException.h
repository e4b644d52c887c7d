#pragma once
// The resolver's failure: a name that cannot be resolved.

#include "system/net/CNet/CSocketError.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace CNet {

class CSocketException : public std::runtime_error {
public:
    explicit CSocketException(CSocketError error) : std::runtime_error(error.message), m_error(std::move(error)) {}

    int32_t ErrorCode() const { return m_error.code; }
    const std::string& ErrorName() const { return m_error.name; }

private:
    CSocketError m_error;
};

}  // namespace CNet
