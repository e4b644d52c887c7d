#include "system/assets/CLoader/FilePresence.h"

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/Time.h"

namespace CLoader {

namespace {

// Time stamps are taken from a coarse clock (a scheduler tick or worse on
// some file systems): a change within this long of the last one may leave
// the folder's time unchanged.
constexpr int64_t kSettleNs = 2'000'000'000;

// Looked up by string_view, so a question allocates nothing.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using ByName = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

struct Folder {
    bool known = false;  // answers below may be used
    bool exists = false;
    int64_t mtimeNs = 0;
    int checkedFrame = -1;
    ByName<bool> answers;
};

ByName<Folder>& Folders() {
    static ByName<Folder> folders;
    return folders;
}

// The folders asked last: questions alternate between the local and the
// shipped folder.
struct Recent {
    std::string dir[2];
    Folder* folder[2] = {nullptr, nullptr};
    int next = 0;
};
Recent& RecentFolders() {
    static Recent recent;
    return recent;
}

Folder& FolderOf(std::string_view dir) {
    Recent& r = RecentFolders();
    for (int i = 0; i < 2; ++i) {
        if (r.folder[i] && r.dir[i] == dir) return *r.folder[i];
    }
    auto it = Folders().find(dir);
    if (it == Folders().end()) it = Folders().emplace(std::string(dir), Folder{}).first;
    r.dir[r.next].assign(dir);
    r.folder[r.next] = &it->second;
    r.next ^= 1;
    return it->second;
}

int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool StatRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Brings the folder's kept answers up to date; false when they cannot be
// trusted right now.
bool Refresh(std::string_view dirView, Folder& f) {
    const int frame = engine::Time::GetFrameCount();
    if (f.known && f.checkedFrame == frame) return true;
    const std::string dir = dirView.empty() ? std::string(".") : std::string(dirView);
    struct stat st;
    const bool exists = ::stat(dir.c_str(), &st) == 0;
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
    const std::string_view all(path);
    const std::string_view dir = slash == std::string::npos ? std::string_view() : all.substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? all : all.substr(slash + 1);
    Folder& f = FolderOf(dir);
    if (!Refresh(dir, f)) return StatRegular(path);
    if (!f.exists) return false;
    auto it = f.answers.find(name);
    if (it != f.answers.end()) return it->second;
    const bool found = StatRegular(path);
    f.answers.emplace(std::string(name), found);
    return found;
}

void FilePresence::Changed(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view dir = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    auto it = Folders().find(dir);
    if (it != Folders().end()) it->second.known = false;
}

void FilePresence::Clear() {
    Folders().clear();
    RecentFolders() = Recent{};
}

}  // namespace CLoader
