// The hot update's server answers and file lists on arbitrary bytes: the
// version answer parsed, the list bounded and parsed, its names through the
// one name rule; a kept name never leaves its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "system/archive/SafeName.h"
#include "system/launcher/hotfix/HotfixData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)HotfixData::Parse(text);
    const auto lines = hotfix::ParseList(text, 1000);
    if (!lines) return 0;
    if (lines->size() > 1000) std::abort();
    hotfix::FileTable table;
    table.Add(HotfixResource::lua, "http://h/data/1/", "/w/lua/", *lines);
    for (const HotfixFile& f : table.Files()) {
        if (f.savePath.rfind("/w/lua/", 0) != 0 || !SafeName::IsConfined(f.savePath.substr(7))) std::abort();
    }
    return 0;
}
