#pragma once
// The bundle dependency table ("tb_asset_dependency_data.json"): a JSON
// object from bundle file name to the list of bundle file names it needs
// first. One reader (the JSON parser) for every place that reads it; a file's
// parsed table is kept and read again only when the file changes (its size
// or time stamp, looked at no more than once per frame).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLoader {

class DependencyTable {
public:
    struct Entry {
        bool isList = false;  // false: the value was no array
        std::vector<std::string> deps;
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    static inline const std::string kFileName = "tb_asset_dependency_data.json";

    // None when the text is no JSON object; array items that are no texts
    // are skipped.
    static std::optional<Map> Parse(std::string_view text);
    // The parsed table of a file, none when it is missing or no JSON object.
    static std::shared_ptr<const Map> FromFile(const std::string& path);
    // Forget what is kept for a path (its writer just replaced it).
    static void Invalidate(const std::string& path);
    static void ClearCache();
};

}  // namespace CLoader
