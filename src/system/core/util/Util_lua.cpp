/*
 * Publishes Util to Lua: a default constructor, two read-only fields and a list of static methods.
 * Most entries pass the C++ function's address directly; lambdas wrap UnpackFiles and the two
 * forms of getTransChildren. The quoted names are what scripts call, unusual spellings such as
 * GetRemianTimeStr and GetTarnsformByName included, so changing one breaks the scripts that use
 * it.
 */
#include "system/core/util/Util_lua.h"

#include "script/Class.h"
#include "system/core/util/Util.h"

using engine::GameObject;
using engine::Transform;

void RegisterUtil(lua_State* L) {
    // getTransChildren is registered twice under one name, once for a text and once for a
    // GameObject with a flag; the lambdas select the overload. Defaults supplies trailing
    // arguments a script leaves out, so the last argument of DeleteDirectory and includeInactive
    // are both true unless given.
    script::Class<Util>(L, "Util")
        .Constructor<>()
        .StaticReadOnlyField("secondsPerDay", &Util::secondsPerDay)
        .StaticReadOnlyField("baseTime", &Util::baseTime)
        .StaticMethod("getMs", &Util::getMs)
        .StaticMethod("getS", &Util::getS)
        .StaticMethod("GetRemianTimeStr", &Util::GetRemianTimeStr)
        .StaticMethod("GetDaysSpan", &Util::GetDaysSpan)
        .StaticMethod("DeleteDirectory", &Util::DeleteDirectory, script::Defaults(true))
        .StaticMethod("GetZipFilenum", &Util::GetZipFilenum)
        .StaticMethod(
            "UnpackFiles",
            [](const std::string& file, const std::string& dir, int32_t nowNum, const EVENT_ELEMENT& cb) {
                // When left out, nowNum is 0 and cb an empty EVENT_ELEMENT; the defaults stand in
                // parameter order.
                return Util::UnpackFiles(file, dir, nowNum, cb);
            },
            script::Defaults(int32_t{0}, EVENT_ELEMENT()))
        .StaticMethod("PackFiles", &Util::PackFiles)
        .StaticMethod("ensureDir", &Util::ensureDir)
        .StaticMethod("getTransChildren", [](std::string_view name) { return Util::getTransChildren(name); })
        .StaticMethod(
            "getTransChildren",
            [](GameObject* go, bool includeInactive) { return Util::getTransChildren(go, includeInactive); },
            script::Defaults(true))
        .StaticMethod("ChangeLayer", &Util::ChangeLayer)
        .StaticMethod("GetTarnsformByName", &Util::GetTarnsformByName)
        .StaticMethod("AndOperation", &Util::AndOperation)
        .StaticMethod("Band", &Util::Band)
        .StaticMethod("RShift", &Util::RShift)
        .StaticMethod("LShift", &Util::LShift)
        .StaticMethod("High64", &Util::High64)
        .StaticMethod("GetbitValue", &Util::GetbitValue)
        .StaticMethod("IsHasEnoughAvailMemory", &Util::IsHasEnoughAvailMemory)
        .StaticMethod("Ckeditor", &Util::Ckeditor)
        .StaticMethod("GetMD5HashCode", &Util::GetMD5HashCode)
        .StaticMethod("GetStrJsonValue", &Util::GetStrJsonValue)
        .StaticMethod("EscapeCharacter", &Util::EscapeCharacter)
        .StaticMethod("HexToColor", &Util::HexToColor)
        .StaticMethod("ComputeMD5", &Util::ComputeMD5)
        .StaticMethod("UnicodeToUtf8", &Util::UnicodeToUtf8);
}
