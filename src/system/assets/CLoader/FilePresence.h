#pragma once
// Whether bundle files exist, without a file-status call per question: the
// answers are kept per folder and dropped when the folder's modification
// time moves (an entry was created, removed or renamed in it), which is
// looked at once per frame. Writers in this process call Changed so that
// their own files are seen within the frame. A folder whose time stamp is
// younger than the file system's time-stamp granularity could still change
// unseen, so its answers are not kept until it has been still for a while.

#include <string>
#include <string_view>

namespace CLoader {

class FilePresence {
public:
    // As std::filesystem::is_regular_file(path).
    static bool Exists(const std::string& path);
    // Forget the answers of the folder holding path (a path ending in "/"
    // names the folder itself).
    static void Changed(std::string_view path);
    static void Clear();
};

}  // namespace CLoader
