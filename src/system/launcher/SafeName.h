#pragma once
// Names that come from lists (shipped or downloaded) become paths under a
// folder of ours; only plain relative names may: not empty, no leading "/",
// no backslash or drive colon, no "." or ".." segment, no empty segment.

#include <string_view>

class SafeName {
public:
    static bool IsConfined(std::string_view name) {
        if (name.empty() || name.front() == '/' || name.back() == '/') return false;
        if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
        if (name.find('\0') != std::string_view::npos) return false;
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string_view::npos) end = name.size();
            const std::string_view seg = name.substr(start, end - start);
            if (seg.empty() || seg == "." || seg == "..") return false;
            start = end + 1;
        }
        return true;
    }
};
