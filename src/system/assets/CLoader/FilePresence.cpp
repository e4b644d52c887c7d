#include "system/assets/CLoader/FilePresence.h"

#include <sys/stat.h>

#include <ctime>
#include <unordered_map>

#include "engine/Time.h"

namespace CLoader {

namespace {

// Time stamps are taken from a coarse clock (a scheduler tick or worse on
// some file systems): a change within this long of the last one may leave
// the folder's time unchanged.
constexpr int64_t kSettleNs = 200'000'000;

struct Folder {
    bool known = false;  // answers below may be used
    bool exists = false;
    int64_t mtimeNs = 0;
    int checkedFrame = -1;
    std::unordered_map<std::string, bool> answers;
};

std::unordered_map<std::string, Folder>& Folders() {
    static std::unordered_map<std::string, Folder> folders;
    return folders;
}

int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool StatRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Brings the folder's kept answers up to date; false when they cannot be
// trusted right now.
bool Refresh(const std::string& dir, Folder& f) {
    const int frame = engine::Time::GetFrameCount();
    if (f.known && f.checkedFrame == frame) return true;
    struct stat st;
    const bool exists = ::stat(dir.empty() ? "." : dir.c_str(), &st) == 0;
    const int64_t mtime = exists ? Ns(st.st_mtim) : 0;
    if (!f.known || exists != f.exists || mtime != f.mtimeNs) f.answers.clear();
    f.exists = exists;
    f.mtimeNs = mtime;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A missing folder has no entries to change unseen: its creation moves
    // the parent, not a time we keep, so it is asked again each frame.
    f.known = !exists || Ns(now) - mtime >= kSettleNs;
    f.checkedFrame = frame;
    if (!f.known) f.answers.clear();
    return f.known;
}

}  // namespace

bool FilePresence::Exists(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Folder& f = Folders()[dir];
    if (!Refresh(dir, f)) return StatRegular(path);
    if (!f.exists) return false;
    auto it = f.answers.find(name);
    if (it != f.answers.end()) return it->second;
    const bool found = StatRegular(path);
    f.answers.emplace(name, found);
    return found;
}

void FilePresence::Changed(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    auto it = Folders().find(dir);
    if (it != Folders().end()) it->second.known = false;
}

void FilePresence::Clear() { Folders().clear(); }

}  // namespace CLoader
