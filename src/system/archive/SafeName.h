#pragma once
// The one rule for a name that comes from outside (a zip entry, a shipped
// or downloaded list, a bundle name) and becomes a path under a folder of
// ours: only a plain relative name may, one that can neither leave the
// folder nor mean another file on another system. Refused: empty, a leading
// "/", a backslash, a colon (drive letters, alternate streams), NUL, and any
// empty, "." or ".." segment ("a//b", "./a", "a/./b", "a/", "..").

#include <string_view>

class SafeName {
public:
    static bool IsConfined(std::string_view name) {
        if (name.empty() || name.front() == '/') return false;
        if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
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

    // A zip entry's name: a folder entry ends in "/", and the zip wrapper's
    // own packing starts every name with "/" (joined to the folder as text,
    // it still lands inside); past those the rule above holds.
    static bool IsConfinedEntry(std::string_view name) {
        if (!name.empty() && name.front() == '/') name.remove_prefix(1);
        if (!name.empty() && name.back() == '/') name.remove_suffix(1);
        return IsConfined(name);
    }
};
