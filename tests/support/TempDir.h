#pragma once
// A fresh folder under the system temp folder, removed with everything in it
// when the object goes away.

#include <string>
#include <string_view>

namespace support {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "gametest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Absolute path of a file below the folder.
    std::string File(std::string_view relative) const;
    // Writes a file (creating folders); returns its absolute path.
    std::string Write(std::string_view relative, std::string_view content) const;
    // The file's bytes, or empty when missing.
    std::string Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    std::string m_path;
};

}  // namespace support
