/*
 * Turns the update server's texts into typed data and reads the update's limits from the settings.
 * The version answer goes through HotfixData::Parse; each file list goes through ParseList and
 * then FileTable::Add, which checks the names, builds address and save path, and merges the lines.
 * Files() then gives the download order. The text helpers keep no state; only a FileTable gathers
 * results across calls, so lists must be added from oldest to newest for the newest entry to win.
 */
#include "system/launcher/hotfix/HotfixData.h"

#include <algorithm>
#include <cctype>

#include "engine/WebRequest.h"
#include "system/archive/SafeName.h"
#include "system/core/settings/GameData.h"
#include "system/core/util/UtilObject.h"
#include "system/core/util/UtilString.h"

namespace {

// Empty fields are kept: "a||b" gives three, and an empty text gives one empty field, so element 0
// can be read without a check. The views point into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

int32_t Int(std::string_view text) { return UtilObject::ToInt32(script::Value(std::string(text))); }

bool EndsWith(std::string_view s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap for a tail longer than s.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string RemoveAll(std::string text, std::string_view what) {
    // Searches from the start after each cut, so a match formed by joining the two sides goes as
    // well. what must not be empty: it would be found at 0 without end.
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
    return text;
}

}  // namespace

const char* HotfixUnitName(HotfixUnit unit) {
    switch (unit) {
        case HotfixUnit::B:
            return "B";
        case HotfixUnit::KB:
            return "KB";
        case HotfixUnit::MB:
            return "MB";
        case HotfixUnit::GB:
            return "GB";
    }
    // Reached only by a value outside the four units, such as a cast integer.
    return "B";
}

const char* HotfixResourceName(HotfixResource resource) { return resource == HotfixResource::lua ? "lua" : "assets"; }

std::optional<HotfixData> HotfixData::Parse(std::string_view answer) {
    const std::vector<std::string_view> f = Split(UtilString::Trim(answer), '|');
    // Fields after the sixth are ignored.
    if (f.size() < 6) return std::nullopt;
    HotfixData d;
    d.flag = Int(f[0]);
    // The first unit the field ends with, in this order ("KB" before "B").
    const std::string_view size = f[1];
    d.totalSizeUnit = HotfixUnit::B;
    for (HotfixUnit u : {HotfixUnit::KB, HotfixUnit::MB, HotfixUnit::GB, HotfixUnit::B}) {
        if (EndsWith(size, HotfixUnitName(u))) {
            d.totalSizeUnit = u;
            break;
        }
    }
    // "12.5MB" ends with MB, so "MB" is cut and 12.5 is read. A field without a unit stays in
    // bytes with nothing cut.
    const std::string number = RemoveAll(std::string(size), HotfixUnitName(d.totalSizeUnit));
    d.totalSize = UtilObject::ToFloat(script::Value(std::string(UtilString::Trim(number))));
    // Without this test an empty field would split into one empty item and add a version 0 to the
    // list.
    if (!f[2].empty())
        for (std::string_view item : Split(f[2], ',')) d.miniVerList.push_back(Int(item));
    // The answer may give the versions in any order: "3,1,2" becomes 1, 2, 3 and miniVerLast 3.
    std::sort(d.miniVerList.begin(), d.miniVerList.end());
    d.miniVerLast = d.miniVerList.empty() ? 0 : d.miniVerList.back();
    d.bigVer = Int(f[3]);
    d.newUrl = std::string(f[4]);
    d.type = Int(f[5]);
    return d;
}

namespace hotfix {

namespace {
std::string Normal(std::string_view md5) {
    std::string out(UtilString::Trim(md5));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

bool Md5Equal(std::string_view a, std::string_view b) { return Normal(a) == Normal(b); }
bool IsNoMd5(std::string_view md5) { return md5 == kNoMd5; }

std::optional<std::string> ConfinedName(std::string_view name) {
    // The lists are written on systems where "\" separates folders, and the
    // file is fetched with "/" in its place: it is a separator here too.
    std::string n(name);
    // Done before the check, so that "a\..\b" is judged as "a/../b", the form used for the path.
    std::replace(n.begin(), n.end(), '\\', '/');
    if (!SafeName::IsConfined(n)) return std::nullopt;
    return n;
}

std::string EscapePath(std::string_view relative) {
    std::string out;
    bool first = true;
    for (std::string_view seg : Split(relative, '/')) {
        if (!first) out += '/';
        first = false;
        out += engine::WebRequest::EscapeURL(seg);
    }
    return out;
}

std::optional<std::vector<ListLine>> ParseList(std::string_view body, size_t maxLines) {
    std::vector<ListLine> out;
    size_t start = 0;
    while (start < body.size()) {
        // A CR LF pair ends the line at CR and leaves an empty line before LF, which is skipped
        // below.
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view line = body.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // Tested after the empty lines are skipped, so only lines with content count. Exactly
        // maxLines pass; one more refuses the whole list.
        if (out.size() == maxLines) return std::nullopt;
        const std::vector<std::string_view> f = Split(line, '|');
        ListLine l;
        l.name = std::string(f[0]);
        l.size = f.size() >= 2 ? Int(f[1]) : 0;
        // "a.lua|120" gives size 120 and kNoMd5; "a.lua" alone gives size 0 as well.
        l.md5 = f.size() >= 3 ? std::string(f[2]) : std::string(kNoMd5);
        out.push_back(std::move(l));
    }
    return out;
}

void FileTable::Add(HotfixResource resource, const std::string& base, const std::string& folder,
                    const std::vector<ListLine>& lines) {
    for (const ListLine& l : lines) {
        const std::optional<std::string> name = ConfinedName(l.name);
        if (!name) {
            m_refused.push_back(l.name);
            continue;
        }
        HotfixFile file;
        file.resource = resource;
        // base and folder must end with "/", as nothing is put between them and what follows. The
        // address is escaped, the save path is not.
        file.url = base + HotfixResourceName(resource) + "/" + EscapePath(*name);
        file.savePath = folder + *name;
        file.size = l.size;
        file.md5 = l.md5;
        // The key holds the name with "/" separators, so "a\b" and "a/b" are one entry and the
        // later line replaces the whole file record.
        m_files[{static_cast<int32_t>(resource), *name}] = std::move(file);
    }
}

std::vector<HotfixFile> FileTable::Files() const {
    std::vector<HotfixFile> out;
    out.reserve(m_files.size());
    // The map sorts by the enum's number, which puts assets (0) before lua (1); one walk for each
    // resource turns that round and keeps the name order.
    for (HotfixResource r : {HotfixResource::lua, HotfixResource::assets})
        for (const auto& [key, file] : m_files)
            if (key.first == static_cast<int32_t>(r)) out.push_back(file);
    return out;
}

Settings Settings::Read() {
    GameData* data = GameData::getInstance();
    auto read = [&](const char* key, int fallback) {
        std::optional<std::string> v = data->GetLocalValue(key);
        if (!v) v = data->GetSourceValue(key);
        if (!v) return fallback;
        const int32_t n = UtilObject::ToInt32(v);
        // A local value that is present but not positive gives the fallback; the shipped value is
        // not asked for then.
        return n > 0 ? n : fallback;
    };
    Settings s;
    s.requestTimeoutS = read("hotfix_request_timeout", s.requestTimeoutS);
    s.stallTimeoutS = read("hotfix_stall_timeout", s.stallTimeoutS);
    s.fileTries = read("hotfix_file_tries", s.fileTries);
    s.listMaxLines = read("hotfix_list_max_lines", s.listMaxLines);
    s.listMaxBytes = read("hotfix_list_max_bytes", s.listMaxBytes);
    return s;
}

}  // namespace hotfix
