#pragma once
// The hot update's data: the version answer, the files of a pass, the file
// lists and the hot-update settings. No engine state here, so the parsers can
// be tested and fuzzed on their own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class HotfixFlag : int32_t { No = 0, Yes = 1 };
enum class HotfixType : int32_t { Force = 1, Selectable = 2 };
enum class HotfixUnit : int32_t { B = 0, KB = 1, MB = 2, GB = 3 };
enum class HotfixResource : int32_t { assets = 0, lua = 1 };

const char* HotfixUnitName(HotfixUnit unit);
// "assets" or "lua": the path segment of the list and file addresses.
const char* HotfixResourceName(HotfixResource resource);

// The one-line version answer "flag|size unit|minis|bigVer|newUrl|type".
struct HotfixData {
    int32_t flag = 0;
    HotfixUnit totalSizeUnit = HotfixUnit::B;
    float totalSize = 0;
    std::vector<int32_t> miniVerList;  // ascending
    int32_t miniVerLast = 0;           // the largest; 0 when there is none
    int32_t bigVer = 0;
    std::string newUrl;
    int32_t type = 0;

    // None for an answer of fewer than six fields. Values that are no
    // numbers read as 0 (with a log line), as the settings do.
    static std::optional<HotfixData> Parse(std::string_view answer);
};

// One file to fetch.
struct HotfixFile {
    HotfixResource resource = HotfixResource::assets;
    std::string url;
    std::string savePath;
    int32_t size = 0;
    std::string md5;  // as the list gives it (compare with Md5Equal)
    // Stored and verified by an earlier run but not unpacked yet (a zip).
    bool storedBefore = false;
    int tries = 0;
};

namespace hotfix {

// The md5 of a list line that carried none; it matches no real MD5.
inline constexpr std::string_view kNoMd5 = "00000000000";

// MD5 texts compared without regard to case or surrounding blanks.
bool Md5Equal(std::string_view a, std::string_view b);
bool IsNoMd5(std::string_view md5);

// A list name as a relative path inside its folder ("\" read as "/"), or
// none when the one name rule (SafeName) refuses it.
std::optional<std::string> ConfinedName(std::string_view name);

// Percent-encodes every segment of a relative path (the "/" stay).
std::string EscapePath(std::string_view relative);

struct ListLine {
    std::string name;  // as the list gives it
    int32_t size = 0;
    std::string md5;
};
// Lines split at CR and LF, empty ones skipped, fields at "|"; a line of
// fewer than three fields gets kNoMd5. None when the body holds more than
// maxLines lines (read no further).
std::optional<std::vector<ListLine>> ParseList(std::string_view body, size_t maxLines);

// The files of one pass, merged by resource and name: a later list line of
// the same resource and name replaces the earlier one.
class FileTable {
public:
    // base: the version's folder address ("http://host/data/ztvernew/a/12/").
    // Names that ConfinedName refuses are kept in refused().
    void Add(HotfixResource resource, const std::string& base, const std::string& folder,
             const std::vector<ListLine>& lines);
    bool empty() const { return m_files.empty() && m_refused.empty(); }
    // lua files first, then assets; each group in name order.
    std::vector<HotfixFile> Files() const;
    const std::vector<std::string>& refused() const { return m_refused; }

private:
    std::map<std::pair<int32_t, std::string>, HotfixFile> m_files;
    std::vector<std::string> m_refused;
};

// The hot-update settings (local value, else shipped, else the default;
// values of 0 or less read as the default).
struct Settings {
    int requestTimeoutS = 5;      // "hotfix_request_timeout": permission, version and list requests
    int stallTimeoutS = 20;       // "hotfix_stall_timeout": a file request with no byte for this long
    int fileTries = 3;            // "hotfix_file_tries": tries of each file and each list
    int listMaxLines = 100000;    // "hotfix_list_max_lines": lines of one list
    int listMaxBytes = 16 << 20;  // "hotfix_list_max_bytes": bytes of one list
    static Settings Read();
};

}  // namespace hotfix
