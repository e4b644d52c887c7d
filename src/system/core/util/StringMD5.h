#pragma once
// MD5 digests as 32 lower-case hexadecimal digits (OpenSSL's libcrypto).
// A component only by heritage: the scripts use its static operation.

#include <string>
#include <string_view>

#include "engine/SwitchableComponent.h"

class StringMD5 : public engine::SwitchableComponent {
public:
    // The MD5 of the text's UTF-8 bytes.
    static std::string strToMD5(std::string_view str);
    // The MD5 of a file's bytes, read in pieces; throws std::runtime_error
    // when the file cannot be read.
    static std::string FileToMD5(const std::string& path);
};
