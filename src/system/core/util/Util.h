#pragma once
// Static helpers used across the system and by the scripts: time stamps and
// time texts, MD5 forms, the encoded server answers, Base64, address
// escaping, JSON value lookup, colours from hexadecimal, text unescaping and
// tag removal, folder deletion and creation, zip counting, unpacking and
// packing, child lists, layers, transform search, bit operations and a
// free-memory test.
//
// Operations documented to fail throw (std::invalid_argument for bad input,
// std::runtime_error or std::filesystem::filesystem_error otherwise); the
// script export turns that into a script error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/core/util/DateTime.h"

class Util {
public:
    static constexpr int32_t secondsPerDay = 86400;
    static const DateTime baseTime;

    Util() = default;

    // Milliseconds and seconds since 1970-01-01 00:00 UTC, rounded half to even.
    static int64_t getMs();
    static int64_t getS();
    // Time left to the next local midnight, as "H时M分S秒".
    static std::string GetRemianTimeStr();
    static int64_t GetDaysSpan(int64_t now, int64_t tar);
    // The local date-time of a seconds-since-1970 text.
    static DateTime ConvertStringToDateTime(std::string_view text);

    // Deletes the folder's files, its sub-folders, then (bDelSelf) itself.
    // Links are removed, never followed; an empty path and the file-system
    // root are refused.
    static void DeleteDirectory(const std::string& target_dir, bool bDelSelf = true);
    // File entries of a zip archive (folders not counted); 0 when missing.
    static int32_t GetZipFilenum(const std::string& file);
    // Unpacks file into dir with a running count through Callback.
    static bool UnpackFiles(const std::string& file, const std::string& dir, int32_t nowNum = 0,
                            const EVENT_ELEMENT& Callback = nullptr);
    // Zips every file and folder under directory, names relative to it.
    static void PackFiles(const std::string& filename, const std::string& directory);
    // Creates the folder part of a file path (one with an extension).
    static void ensureDir(const std::string& filepath);

    // Children of the active object named name, inactive ones included.
    static std::vector<engine::Ref<engine::Transform>> getTransChildren(std::string_view name);
    // None for a missing object; children whose own flag is off are left out
    // unless includeInactive.
    static std::optional<std::vector<engine::Ref<engine::Transform>>> getTransChildren(engine::GameObject* go,
                                                                                       bool includeInactive = true);
    static void ChangeLayer(engine::GameObject* pGo, std::string_view pLayer);
    static engine::Transform* GetTarnsformByName(engine::Transform* pTransform, std::string_view pName);

    static int32_t AndOperation(int32_t pNum, std::string_view pValue);
    static int64_t Band(int64_t num1, int64_t num2);
    static int32_t RShift(int32_t num1, int16_t bitNum);
    static int32_t LShift(int32_t num1, int16_t bitNum);
    static int64_t High64(int64_t num1, int16_t bitNum);
    // Bit (63 - index) of input read as a signed 64-bit integer; 0 when it
    // does not read or index lies outside 0-63.
    static int32_t GetbitValue(std::string_view input, int32_t index);
    static bool IsHasEnoughAvailMemory(int32_t value);

    // Removes every "<...>" run that does not cross a line break.
    static std::string Ckeditor(std::string_view msg);
    static std::string GetMD5HashCode(std::string_view str);
    static std::string ZZBase64_Encode(std::string_view text);
    static std::string ZZBase64_Decode(std::string_view text);
    // The two-layer encoded server answer; none for an empty text or an
    // answer that is no JSON object.
    static std::optional<nlohmann::json> Decode(std::optional<std::string_view> text);
    static std::string GetStrJsonValue(std::string_view jsonStr, std::string_view key);
    // Whether GetStrJsonValue logs its failures (external-test builds); the
    // settings, above the helpers, set how that is read.
    static bool (*logJsonFailures)();
    static std::string EscapeCharacter(std::string_view url);
    // "RRGGBBAA", each byte / 255.
    static engine::Color HexToColor(std::string_view hex);
    // MD5 of a file; empty when the file does not exist.
    static std::string ComputeMD5(const std::string& fileName);
    // Replaces regular-expression escapes ("\u4e2d", "\x41", "\n", "\.")
    // by the characters they stand for.
    static std::string UnicodeToUtf8(std::string_view content);
};
