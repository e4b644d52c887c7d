/*
 * Unpacks an opened archive in two passes: the first reads what each entry declares and checks the
 * sizes, the second writes the entries in archive order. Run leaves the handling of a failing
 * entry to the Plan, while Unpack supplies a Plan that logs, counts and goes on. Unpack also opens
 * and closes the archive and turns an exception from Run into the refused flag.
 */
#include "system/archive/ArchiveUnpacker.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/ZipTimeLock.h"
#include "system/archive/ZipSupport.h"

namespace fs = std::filesystem;

namespace {

void LogEntryFailure(const std::string& text) { engine::Log::Error("[ZipUtility.UnzipFile]: " + text); }

// libzip marks in st.valid which fields it filled; the others keep the Entry defaults, so a
// missing size reads as 0. A folder is known by its trailing slash: "data/" is one, "data/a.txt"
// is not.
ArchiveUnpacker::Entry EntryAt(zip_t* za, zip_uint64_t index) {
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0) throw ZipSupport::Failure(zip_strerror(za));
    ArchiveUnpacker::Entry entry;
    entry.index = index;
    if ((st.valid & ZIP_STAT_NAME) && st.name) entry.name = st.name;
    entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
    if (st.valid & ZIP_STAT_SIZE) entry.size = st.size;
    if (st.valid & ZIP_STAT_COMP_SIZE) entry.compressedSize = st.comp_size;
    if (st.valid & ZIP_STAT_MTIME) entry.modificationTime = st.mtime;
    return entry;
}

// The name and link checks come before any path is built or folder made, so a refused entry leaves
// nothing on disk. Every failure is thrown to the loop in Run.
void WriteOne(zip_t* za, const ArchiveUnpacker::Entry& entry, const std::string& folder, const std::string& rootPrefix,
              const ArchiveUnpacker::Plan& plan) {
    ZipSupport::CheckEntryName(entry.name);
    if (ZipSupport::IsLinkEntry(za, entry.index)) throw ZipSupport::Refused("entry is a link: " + entry.name);
    const fs::path target =
        ZipSupport::ConfinedTarget(folder + "/" + entry.name, rootPrefix, entry.isDirectory, entry.name);
    if (entry.isDirectory) {
        fs::create_directories(target);
        if (plan.folderReached) plan.folderReached(target);
        return;
    }
    // For "a/b.txt" this makes "a" first. A name without a slash needs nothing, because Run has
    // already made the root folder.
    if (plan.makeFolders && entry.name.find('/') != std::string::npos) {
        fs::create_directories(target.parent_path());
        if (plan.folderReached) plan.folderReached(target.parent_path());
    }
    ZipSupport::WriteEntryFile(za, entry.index, target, plan.piece);
}

}  // namespace

void ArchiveUnpacker::Run(zip_t* za, const std::string& folder, const Plan& plan) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // What the archive declares is checked against the caps before anything
    // is written, so an archive over them leaves nothing behind.
    std::vector<Entry> entries;
    // Folder and unnamed entries are left out, so only named files are handed to the limit check.
    std::vector<zip_uint64_t> files;
    for (zip_int64_t i = 0; i < count; ++i) {
        entries.push_back(EntryAt(za, static_cast<zip_uint64_t>(i)));
        if (!entries.back().name.empty() && !entries.back().isDirectory) files.push_back(entries.back().index);
    }
    ZipSupport::CheckLimits(za, files);
    fs::create_directories(folder);
    const std::string rootPrefix = ZipSupport::RootPrefix(folder);
    for (const Entry& entry : entries) {
        if (entry.name.empty()) {
            if (plan.unnamed) plan.unnamed(entry);
            continue;
        }
        // A skipped entry reaches neither after nor failed. This call and after stand outside the
        // try, so an exception from either ends the whole run instead of counting as a failed
        // entry.
        if (plan.before && !plan.before(entry)) continue;
        try {
            WriteOne(za, entry, folder, rootPrefix, plan);
        } catch (const std::exception& e) {
            // The bare throw passes the original exception on with its type intact.
            if (!plan.failed) throw;
            plan.failed(entry, e);
            continue;
        }
        if (plan.after) plan.after(entry);
    }
}

void ArchiveUnpacker::Unpack(const std::string& archive, const std::string& folder, Progress& progress) {
    int code = 0;
    zip_t* za = nullptr;
    {
        // The lock covers only the opening, so other threads do not wait for it while the entries
        // are written.
        engine::ZipTimeLock zone;
        za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    }
    if (!za) {
        LogEntryFailure(ZipSupport::ErrorTextOfCode(code) + ": " + archive);
        return;
    }
    progress.opened = true;
    // Failed files are counted here too, so progress still advances past them. With three files of
    // which one fails, filesHandled ends at 3 and failedEntries at 1, and Whole is false.
    auto handled = [&progress](const Entry& entry) {
        if (entry.isDirectory) return;
        progress.compressedDone.fetch_add(static_cast<int64_t>(entry.compressedSize), std::memory_order_relaxed);
        progress.filesHandled.fetch_add(1, std::memory_order_relaxed);
    };
    Plan plan;
    plan.unnamed = [](const Entry& entry) { engine::Log::Write(engine::LogType::Log, "entry.Name " + entry.name); };
    plan.after = handled;
    plan.failed = [&](const Entry& entry, const std::exception& e) {
        LogEntryFailure(e.what());
        ++progress.failedEntries;
        handled(entry);
    };
    try {
        Run(za, folder, plan);
    } catch (const std::exception& e) {
        LogEntryFailure(e.what());
        progress.refused = true;
    }
    // Reached after success and after a caught failure alike; the archive was opened read-only, so
    // there are no changes to lose.
    zip_discard(za);
}
