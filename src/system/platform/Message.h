#pragma once
// The PC window system's message box (texts UTF-8 here, UTF-16 to the
// window system); answers the number of the button pressed.

#include <cstdint>
#include <string>

class Message {
public:
    static int32_t MessageBox(uint64_t hWnd, const std::string& text, const std::string& caption, int32_t type);
    // UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
    static std::u16string ToUtf16(const std::string& text);
};
