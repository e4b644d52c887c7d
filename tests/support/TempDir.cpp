/*
 * Creates a uniquely named folder and resolves every relative path against it. Write and Read work
 * in binary mode, so bytes come back exactly as given, and the destructor removes the whole tree.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters inside tmpl itself, so tmpl holds the real path only
    // after this call.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    fs::remove_all(m_path, ec);
}

std::string TempDir::File(std::string_view relative) const { return (fs::path(m_path) / relative).string(); }

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
    // relative must not start with a slash: joining an absolute path discards m_path.
    fs::path p = fs::path(m_path) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p.string();
}

std::string TempDir::Read(std::string_view relative) const {
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::Exists(std::string_view relative) const {
    std::error_code ec;
    return fs::exists(fs::path(m_path) / relative, ec);
}

}  // namespace support
