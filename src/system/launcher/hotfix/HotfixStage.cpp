/*
 * Carries out the staged switch on the file system. Downloads gather under the stage root at the
 * same relative paths they will have when live, so moving a file in is a rename. Nothing is held
 * in memory: the presence of the commit record tells whether the stage counts. The order is Keep,
 * staging, Commit, PutInPlace, SaveSettings, Drop, and Recover runs the last three. Each of those
 * can be repeated after a kill, since the record is removed only when the others are done.
 */
#include "system/launcher/hotfix/HotfixStage.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/AtomicFile.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStageFolder = "hotfix_stage";
constexpr const char* kRecord = "commit.json";

std::string WritableRoot() { return GlobalPath::PATH_PERSISIONTENTDATA(); }

std::string RecordPath() { return HotfixStage::Root() + kRecord; }

// What a download in progress leaves: ours ("x.hotfix") and the atomic
// writer's hidden ".x.tmp-<pid>-<n>".
bool IsTemporary(const fs::path& p) {
    const std::string name = p.filename().string();
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping:
    // "a.zip.hotfix" matches, a bare ".hotfix" does not.
    const std::string suffix = ".hotfix";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    return !name.empty() && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

// Every staged file (the commit record aside), as paths relative to the stage.
std::vector<fs::path> StagedFiles() {
    // The paths are collected before the caller acts on them, so renaming or removing files does
    // not disturb a running directory walk.
    std::vector<fs::path> out;
    std::error_code ec;
    const fs::path root = HotfixStage::Root();
    if (!fs::is_directory(root, ec)) return out;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path rel = it->path().lexically_relative(root);
        // Compares the whole relative path, so only the record at the stage's root is left out; a
        // "lua/commit.json" counts as a staged file.
        if (rel == kRecord) continue;
        out.push_back(rel);
    }
    return out;
}

bool Flush(const fs::path& path, bool folder) {
    // A read-only descriptor is enough for fsync, and it is the only way to open a folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    // Some file systems cannot flush folders.
    const bool ok = ::fsync(fd) == 0 || (folder && errno == EINVAL);
    ::close(fd);
    return ok;
}

// Flushes files and then their folders on a few threads: a disk takes the
// flushes of many files together far faster than one after another.
bool FlushAll(const std::vector<fs::path>& files) {
    // A set, so that a folder holding many files is flushed once.
    std::set<fs::path> folders;
    for (const fs::path& f : files) folders.insert(f.parent_path());
    std::atomic<bool> ok{true};
    const auto run = [&ok](const auto& items, bool folder) {
        std::vector<fs::path> list(items.begin(), items.end());
        std::atomic<size_t> next{0};
        const auto work = [&] {
            // fetch_add hands each index to one worker only. A failed flush clears ok but does not
            // stop the others.
            for (size_t i; (i = next.fetch_add(1)) < list.size();)
                if (!Flush(list[i], folder)) ok = false;
        };
        std::vector<std::thread> threads;
        // Counts from 1 because the calling thread works too: 3 files start 2 threads, 20 files
        // start 7. The joins must stay before the return, since the workers use list and next by
        // reference.
        for (unsigned t = 1; t < 8 && t < list.size(); ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
    };
    run(files, false);
    run(folders, true);
    return ok;
}

}  // namespace

std::string HotfixStage::Root() { return WritableRoot() + "/" + kStageFolder + "/"; }

std::string HotfixStage::PathOf(const std::string& livePath) {
    // With the writable folder "/data", "/data/lua/a.lua" becomes "/data/hotfix_stage/lua/a.lua".
    // Normalising first gives one staged path for different spellings of a live path.
    const fs::path rel = fs::path(livePath).lexically_normal().lexically_relative(fs::path(WritableRoot()));
    return (fs::path(Root()) / rel).string();
}

void HotfixStage::Keep(const std::vector<std::string>& livePaths) {
    std::set<fs::path> keep;
    // Made relative to the stage, the form StagedFiles returns, so that the two can be compared.
    // An empty livePaths clears every staged file but leaves a commit record alone.
    for (const std::string& p : livePaths) keep.insert(fs::path(PathOf(p)).lexically_relative(Root()));
    std::error_code ec;
    for (const fs::path& rel : StagedFiles())
        if (IsTemporary(rel) || !keep.count(rel)) fs::remove(fs::path(Root()) / rel, ec);
}

bool HotfixStage::Commit(const nlohmann::ordered_json& settings, const std::vector<std::string>& removeLive,
                         std::string* error) {
    nlohmann::ordered_json record = {{"settings", settings}, {"remove", nlohmann::ordered_json::array()}};
    // Stored relative to the writable folder, to which PutInPlace joins them again.
    for (const std::string& p : removeLive)
        record["remove"].push_back(fs::path(p).lexically_normal().lexically_relative(WritableRoot()).string());
    std::vector<fs::path> files;
    for (const fs::path& rel : StagedFiles())
        if (!IsTemporary(rel)) files.push_back(fs::path(Root()) / rel);
    // The staged files reach the disk before the record that makes them count.
    if (!FlushAll(files)) {
        if (error) *error = "cannot flush the staged files";
        return false;
    }
    // The switch is decided once this write succeeds. Any earlier return leaves no new record, so
    // the next start keeps the old version.
    return engine::AtomicFile::Write(RecordPath(), record.dump(), error, /*makeFolders*/ true);
}

bool HotfixStage::PutInPlace(nlohmann::ordered_json* settings, std::string* error) {
    // Keeps the first reason only, so the caller must pass an empty string to receive one; null is
    // allowed.
    const auto fail = [error](const std::string& why) {
        if (error && error->empty()) *error = why;
    };
    std::error_code ec;
    *settings = nullptr;
    // Null settings with true mean that nothing is pending; a record without settings gives an
    // empty object instead, so callers can tell the two apart.
    if (!fs::exists(RecordPath(), ec)) return true;
    nlohmann::ordered_json record;
    {
        std::ifstream in(RecordPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, bad text gives a discarded value, which the object test below
        // catches.
        record = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    }
    if (!record.is_object()) {
        // Written atomically, so only a damaged disk gets here: the files
        // still go in, the next hot update sets the version right.
        fail("the update's commit record is unreadable");
        record = nlohmann::ordered_json::object();
    }
    const fs::path root = Root();
    const fs::path live = WritableRoot();
    std::vector<fs::path> moved;
    bool whole = true;
    // Files moved by an interrupted run are no longer in the stage, so a repeated run moves only
    // the rest.
    for (const fs::path& rel : StagedFiles()) {
        if (IsTemporary(rel)) continue;
        const fs::path target = live / rel;
        fs::create_directories(target.parent_path(), ec);
        // rename replaces an existing target in one step, so a reader finds the old file or the
        // new one. After a failure the loop goes on, and whole = false makes Recover keep the
        // record for another try.
        if (std::rename((root / rel).c_str(), target.c_str()) != 0) {
            fail("cannot move " + (root / rel).string() + " into place: " + std::strerror(errno));
            whole = false;
            continue;
        }
        moved.push_back(target);
    }
    if (record.contains("remove") && record["remove"].is_array()) {
        for (const auto& r : record["remove"]) {
            if (!r.is_string()) continue;
            // Normalised before the test, so "lua/../../x" shows itself as "../x" and is skipped.
            // The empty test must come first, as an empty path has no first part to read.
            const fs::path rel = fs::path(r.get<std::string>()).lexically_normal();
            // Only inside the writable folder, and never the stage itself.
            if (rel.empty() || rel.is_absolute() || *rel.begin() == ".." || *rel.begin() == kStageFolder) continue;
            // A file already gone returns false and is not an error, which lets a repeated run
            // pass here.
            if (fs::remove(live / rel, ec)) moved.push_back(live / rel);
        }
    }
    // The moves reach the disk before the record goes: the folders holding them.
    std::set<fs::path> folders;
    for (const fs::path& m : moved) folders.insert(m.parent_path());
    for (const fs::path& f : folders) Flush(f, true);
    *settings = record.contains("settings") && record["settings"].is_object() ? record["settings"]
                                                                              : nlohmann::ordered_json::object();
    return whole;
}

void HotfixStage::SaveSettings(const nlohmann::ordered_json& settings) {
    if (!settings.is_object()) return;  // nothing was pending
    GameData* data = GameData::getInstance();
    // A kill between here and the end of Drop leaves the record, and the next start saves the same
    // values again.
    for (const auto& [key, value] : settings.items()) data->Save(key, value);
}

void HotfixStage::Drop() {
    std::error_code ec;
    const fs::path root = Root();
    std::vector<fs::path> entries;
    // The record is passed over here and removed after everything else: as long as it exists, the
    // next start repeats the steps.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kRecord) entries.push_back(it->path());
    for (const fs::path& e : entries) fs::remove_all(e, ec);
    fs::remove(RecordPath(), ec);
    fs::remove_all(root, ec);
}

bool HotfixStage::Recover() {
    nlohmann::ordered_json settings;
    std::string error;
    const bool whole = PutInPlace(&settings, &error);
    if (!error.empty()) DB::LogError("@@@@@hotfix_mgr =============== " + error);
    // Neither saved nor dropped: the settings must not name a version whose files are not all in
    // place.
    if (!whole) return false;
    if (settings.is_null()) return true;  // nothing was pending
    SaveSettings(settings);
    Drop();
    return true;
}

void HotfixStage::Discard() {
    std::error_code ec;
    // The record goes too, so a decided switch that is still pending is given up with the files.
    fs::remove_all(Root(), ec);
}
