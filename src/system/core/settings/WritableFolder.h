#pragma once
// The writable data folder is emptied on a version change. That is only safe
// in a folder the client made itself: a folder the client finds missing or
// empty at start is claimed with a marker file, and only a folder with that
// marker is ever emptied. A folder someone chose that already held files is
// left alone, and the refusal is logged as an error.

#include <string>

class WritableFolder {
public:
    static constexpr const char* kMarker = ".gameclient-writable";

    // Creates the folder when missing and marks it when it holds nothing.
    static void Claim(const std::string& folder);
    static bool IsOurs(const std::string& folder);
    // Writes the marker again (after the folder was emptied).
    static void Mark(const std::string& folder);
    // The error line for a deletion refused in a folder without the marker.
    static void Refuse(const std::string& folder, const std::string& why);
};
