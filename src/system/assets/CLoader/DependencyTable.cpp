/*
 * Turns the JSON dependency file into a sorted map and keeps one result per path in a process-wide
 * cache. FromFile answers from that cache within a frame, compares the file's status on the first
 * call of another frame, and calls Parse only when something differs. Callers share an immutable
 * table, so a reload swaps the pointer and leaves tables already handed out intact.
 */
#include "system/assets/CLoader/DependencyTable.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/JsonDocument.h"
#include "engine/Time.h"

namespace fs = std::filesystem;

namespace CLoader {

namespace {

struct Cached {
    std::shared_ptr<const DependencyTable::Map> table;
    bool exists = false;
    uintmax_t size = 0;
    fs::file_time_type stamp{};
    int checkedFrame = -1;
};

std::unordered_map<std::string, Cached>& Cache() {
    static std::unordered_map<std::string, Cached> cache;
    return cache;
}

}  // namespace

std::optional<DependencyTable::Map> DependencyTable::Parse(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    nlohmann::json doc = engine::JsonDocument::Parse<nlohmann::json>(text);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    Map map;
    for (auto& [key, value] : doc.items()) {
        Entry e;
        // A value that is no array still gets an entry, with empty deps, so a lookup can tell it
        // from a missing key.
        e.isList = value.is_array();
        if (e.isList) {
            for (const auto& item : value) {
                if (item.is_string()) e.deps.push_back(item.get<std::string>());
            }
        }
        map[key] = std::move(e);
    }
    return map;
}

std::shared_ptr<const DependencyTable::Map> DependencyTable::FromFile(const std::string& path) {
    Cached& c = Cache()[path];
    const int frame = engine::Time::GetFrameCount();
    if (c.checkedFrame == frame && c.checkedFrame >= 0) return c.table;
    c.checkedFrame = frame;
    std::error_code ec;
    const bool exists = fs::is_regular_file(path, ec);
    const uintmax_t size = exists ? fs::file_size(path, ec) : 0;
    const fs::file_time_type stamp = exists ? fs::last_write_time(path, ec) : fs::file_time_type{};
    // A file that exists but has no table never counts as unchanged, so text that failed to parse
    // is read again at the next frame's check.
    if (exists == c.exists && size == c.size && stamp == c.stamp && (c.table || !exists)) return c.table;
    c.exists = exists;
    c.size = size;
    c.stamp = stamp;
    c.table.reset();
    if (!exists) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (std::optional<Map> m = Parse(ss.str())) c.table = std::make_shared<const Map>(std::move(*m));
    return c.table;
}

void DependencyTable::Invalidate(const std::string& path) { Cache().erase(path); }
void DependencyTable::ClearCache() { Cache().clear(); }

}  // namespace CLoader
