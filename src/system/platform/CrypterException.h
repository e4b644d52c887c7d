#pragma once
// The block cipher's one failure: a message that says which check refused.

#include <stdexcept>
#include <string>

namespace XoGameMsg {

class CrypterException : public std::runtime_error {
public:
    explicit CrypterException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace XoGameMsg
