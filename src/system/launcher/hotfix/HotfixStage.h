#pragma once
// Where a hot update gathers its files before they count. A pass downloads
// (and unpacks) into a stage folder beside "lua/" and "assets/"; nothing the
// scripts read changes until the pass is complete. Then one switch: a commit
// record, written atomically, names the settings the new version brings and
// the live files it removes; from that moment the new version is decided,
// and moving the staged files into place, saving those settings and removing
// the record finish it. A process killed before the record leaves the old
// version whole (the stage is reused by the next pass); one killed after it
// leaves a record that the next start finishes before anything reads the
// files (Recover), so every start sees one whole version.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class HotfixStage {
public:
    // <writable>/hotfix_stage/
    static std::string Root();
    // The staged copy of a file of the writable data folder.
    static std::string PathOf(const std::string& livePath);

    // Keeps only the staged copies of these live files: what an earlier pass
    // staged for other content, and the temporaries of killed runs, go.
    static void Keep(const std::vector<std::string>& livePaths);

    // The switch, when everything is staged: flushes the staged files and
    // writes the commit record. settings: key -> value saved once the files
    // are in place; removeLive: live files the new version no longer has
    // (unpacked zips). Files only (a worker thread may run it); false, and
    // the old version kept, when it could not (error says why). Recover then
    // puts the files in place.
    static bool Commit(const nlohmann::ordered_json& settings, const std::vector<std::string>& removeLive,
                       std::string* error = nullptr);

    // Finishes a committed switch: moves the staged files into place, removes
    // what the record names, saves its settings and drops the stage; nothing
    // without a record (also what a start does after a kill). Main thread.
    // False when files could not all be moved (the record stays for the next
    // start).
    static bool Recover();

    // Recover in halves, for a caller that moves the files off the main
    // thread: PutInPlace (files only) gives the record's settings (null when
    // nothing is pending) and tells whether every file went in; SaveSettings
    // (main thread, only after a whole PutInPlace) saves them; Drop (files
    // only, after SaveSettings) removes the stage, its record last.
    static bool PutInPlace(nlohmann::ordered_json* settings, std::string* error = nullptr);
    static void SaveSettings(const nlohmann::ordered_json& settings);
    static void Drop();

    // Drops whatever is staged (content for another installed version).
    static void Discard();
};
