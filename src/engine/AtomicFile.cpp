/*
 * Writes bytes to a hidden temporary beside the target and renames it into place on success. The
 * constructor sweeps leftovers of dead writers and opens the temporary, Append fills it, and
 * Commit closes, optionally flushes and renames it. The descriptor and temporary name are the
 * shared state: an open descriptor means writing can go on, a non-empty name means there is a file
 * left to remove. Failures go through Discard, which clears both, and Fail, which keeps the
 * reason. The static Write runs that whole sequence, while Replace handles a file already written
 * elsewhere.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace engine {

namespace {

// A folder's entry (the rename) only survives a crash once the folder
// itself is flushed.
bool SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot flush folders
    ::close(fd);
    return ok;
}

bool FlushFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Removes the temporaries of one target whose writer process is gone.
void SweepLeftovers(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    // A folder that cannot be opened or read sets ec, which ends the sweep quietly.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos) continue;
        // The first non-digit must be the dash itself: "1234-7" gives 4 for both and pid 1234,
        // while "12a-7" gives 2 against 3 and is left alone.
        if (rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it gone; a live process of another user gives EPERM, and its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target, bool makeFolders) : m_target(target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (makeFolders) {
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    // Hidden, and named by process and count: two writers of one target
    // never share a temporary, and what a killed writer left is recognised
    // and removed by the next writer of that target.
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    SweepLeftovers(folder, prefix);
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = (folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)))).string();
        // O_EXCL refuses an existing name, so a leftover bearing this same pid, which the sweep
        // skips, just moves the loop to the next count. Other errors end it at once.
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd >= 0 || errno != EEXIST) break;
    }
    if (m_fd < 0) {
        Fail("cannot create " + target.string() + ": " + std::strerror(errno));
        // With the name cleared, Discard cannot unlink a file this object did not create.
        m_temp.clear();
    }
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const std::string& what) {
    // The first reason stays: a Commit after a failed Append still reports the write error.
    if (m_error.empty()) m_error = what;
    return false;
}

bool AtomicFile::Append(const void* data, size_t size) {
    if (m_fd < 0) return Fail("cannot write " + m_target.string());
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t done = 0; done < size;) {
        // A write may take only part: of 10 bytes it may accept 4, and the next round offers the
        // remaining 6 from offset 4.
        const ssize_t wrote = ::write(m_fd, bytes + done, size - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            // Read before Discard, whose close and unlink may change errno.
            const std::string why = std::strerror(errno);
            Discard();
            return Fail("cannot write " + m_target.string() + ": " + why);
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    auto fail = [&](const std::string& what) {
        const int err = errno;
        Discard();
        Fail(what + ": " + std::strerror(err));
        if (error) *error = m_error;
        return false;
    };
    if (m_fd < 0) {
        Fail("cannot write " + m_target.string());
        if (error) *error = m_error;
        return false;
    }
    const int fd = m_fd;
    // Cleared before closing, so that Discard on the failure path does not close the same number
    // twice.
    m_fd = -1;
    if (::close(fd) != 0) return fail("cannot write " + m_target.string());
    // Flushed through its name: a library handed TemporaryPath() may have
    // replaced the file we created there with its own.
    if (m_flush && !FlushFile(m_temp)) return fail("cannot flush " + m_target.string());
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) return fail("cannot replace " + m_target.string());
    // The temporary now is the target; an empty name leaves the destructor nothing to remove.
    m_temp.clear();
    if (m_flush) SyncFolder(m_target.parent_path());
    return true;
}

// Harmless to repeat, since each part is cleared once released; the stored error is kept.
void AtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool AtomicFile::Write(const fs::path& target, std::span<const uint8_t> bytes, std::string* error, bool makeFolders) {
    AtomicFile file(target, makeFolders);
    if (!file.Append(bytes.data(), bytes.size())) {
        // When the temporary could not be created, this is still the constructor's message.
        if (error) *error = file.Error();
        return false;
    }
    return file.Commit(error);
}

bool AtomicFile::Write(const fs::path& target, std::string_view text, std::string* error, bool makeFolders) {
    return Write(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error,
                 makeFolders);
}

bool AtomicFile::Replace(const fs::path& written, const fs::path& target, std::string* error) {
    // A failed flush skips the rename, so the old target stays. The rename needs both paths on one
    // file system.
    if (FlushFile(written.string()) && std::rename(written.c_str(), target.c_str()) == 0) {
        SyncFolder(target.parent_path());
        return true;
    }
    if (error) *error = "cannot replace " + target.string() + ": " + std::strerror(errno);
    ::unlink(written.c_str());
    return false;
}

}  // namespace engine
