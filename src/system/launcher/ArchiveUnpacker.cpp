/*
 * Unpacks a zip archive into a folder, entry by entry, and reports through the caller's progress
 * counters. Failing to open the archive or prepare the folder ends the run, while a failing entry
 * is logged, counted and skipped so that the rest still unpack.
 */
#include "system/launcher/ArchiveUnpacker.h"

#include <zip.h>

#include <filesystem>
#include <mutex>

#include "engine/Log.h"
#include "system/archive/ZipSupport.h"

namespace fs = std::filesystem;

namespace {
// Large pieces: shipped archives hold hundreds of megabytes.
constexpr size_t kPiece = 64 * 1024;

void LogEntryFailure(const std::string& text) { engine::Log::Error("[ZipUtility.UnzipFile]: " + text); }
}  // namespace

void ArchiveUnpacker::Unpack(const std::string& archive, const std::string& folder, Progress& progress) {
    int code = 0;
    zip_t* za = nullptr;
    {
        // Opening reads the time zone (tzset), which glibc guards with a lock
        // the race detector cannot see; one opening at a time keeps it quiet
        // and costs nothing next to the unpacking.
        static std::mutex openLock;
        std::lock_guard<std::mutex> lock(openLock);
        za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    }
    if (!za) {
        LogEntryFailure(ZipSupport::ErrorTextOfCode(code) + ": " + archive);
        return;
    }
    // Withdrawn below if the folder cannot be prepared, so a final true means the entries were
    // gone through.
    progress.opened = true;
    std::string rootPrefix;
    try {
        fs::create_directories(folder);
        // Worked out once, after the folder has been created, and then used to confine each
        // entry's target path.
        rootPrefix = ZipSupport::RootPrefix(folder);
    } catch (const std::exception& e) {
        LogEntryFailure(e.what());
        progress.opened = false;
        // Discarding closes the archive without writing anything back, which suits one opened
        // read-only.
        zip_discard(za);
        return;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(za, index, 0, &st) != 0) {
            LogEntryFailure(zip_strerror(za));
            ++progress.failedEntries;
            continue;
        }
        // libzip marks which stat fields are filled in, so the name is read only when flagged. A
        // nameless entry is skipped without counting as failed or handled.
        const std::string name = (st.valid & ZIP_STAT_NAME) ? st.name : "";
        if (name.empty()) {
            engine::Log::Write(engine::LogType::Log, "entry.Name " + name);
            continue;
        }
        // Zip archives mark a folder entry by a trailing slash.
        const bool isDirectory = name.back() == '/';
        try {
            // The name and link checks and the confinement to the root come before anything is
            // created for the entry; a throw from them skips it.
            ZipSupport::CheckEntryName(name);
            if (ZipSupport::IsLinkEntry(za, index)) throw ZipSupport::Failure("entry is a link: " + name);
            const fs::path target = ZipSupport::ConfinedTarget(folder + "/" + name, rootPrefix, isDirectory, name);
            if (isDirectory) {
                fs::create_directories(target);
            } else {
                // Archives packed without folder entries still unpack.
                fs::create_directories(target.parent_path());
                ZipSupport::WriteEntryFile(za, index, target, kPiece);
            }
        } catch (const std::exception& e) {
            LogEntryFailure(e.what());
            ++progress.failedEntries;
        }
        // Runs for failed files too, so progress still advances: three files of which one cannot
        // be written end with filesHandled 3 and failedEntries 1. Folders count in neither total
        // of handled work.
        if (!isDirectory) {
            const int64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<int64_t>(st.comp_size) : 0;
            progress.compressedDone.fetch_add(comp, std::memory_order_relaxed);
            progress.filesHandled.fetch_add(1, std::memory_order_relaxed);
        }
    }
    zip_discard(za);
}
