/*
 * Creates and marks the data folder, and tells whether a folder carries the mark. Nothing here
 * deletes files: code that empties a folder has to ask IsOurs first, then call Mark again
 * afterwards, or Refuse when the marker is absent.
 */
#include "system/core/settings/WritableFolder.h"

#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

fs::path MarkerOf(const std::string& folder) { return fs::path(folder) / WritableFolder::kMarker; }

}  // namespace

void WritableFolder::Claim(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || IsOurs(folder)) return;
    // Tested only after the marker check, since a marked folder is not empty. A folder that cannot
    // be listed counts as not empty and stays unmarked.
    if (fs::is_empty(folder, ec) && !ec) Mark(folder);
}

bool WritableFolder::IsOurs(const std::string& folder) {
    // The error-code overload makes a missing folder or marker read as false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(MarkerOf(folder), ec);
}

void WritableFolder::Mark(const std::string& folder) {
    std::ofstream out(MarkerOf(folder), std::ios::binary | std::ios::trunc);
    out << "This folder was made by gameclient as its writable data folder.\n"
           "The client empties it when the installed build changes.\n";
    if (!out) engine::Log::Error("cannot write " + MarkerOf(folder).string());
}

void WritableFolder::Refuse(const std::string& folder, const std::string& why) {
    engine::Log::Error("not deleting anything in the writable folder " + folder + " for " + why +
                       ": the client did not make it (it has no " + kMarker +
                       " marker) and it may hold other files; empty it yourself, or give the client a new or "
                       "empty folder");
}
