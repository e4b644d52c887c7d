/*
 * Exposes the two static calls to scripts, taking file contents as Lua strings.
 */
#include "system/archive/UtilityLZMA_lua.h"

#include <span>

#include "script/Class.h"
#include "system/archive/UtilityLZMA.h"

namespace {

// Borrows the string's memory without copying, so the span must not outlive it. The length comes
// along, so zero bytes inside the data are kept.
std::span<const uint8_t> AsBytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

// Failures (damaged data, a write error) are raised as script errors.
void RegisterUtilityLZMA(lua_State* L) {
    script::Class<UtilityLZMA>(L, "UtilityLZMA")
        .Constructor<>()
        .StaticMethod("Compress", [](std::string_view bytes,
                                     const std::string& path) { UtilityLZMA::Compress(AsBytes(bytes), path); })
        .StaticMethod("Decompress", [](std::string_view bytes, const std::string& path) {
            UtilityLZMA::Decompress(AsBytes(bytes), path);
        });
}
