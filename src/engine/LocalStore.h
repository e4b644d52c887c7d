#pragma once
// Small local settings store: one JSON object in the writable data folder
// ("localstore.json"), loaded on first use, written atomically (temporary
// file, then rename) by Save, on quit and when the application pauses.
// A damaged file is moved aside ("localstore.json.damaged") and replaced by
// an empty store, with an error log.

#include <string>
#include <string_view>

namespace engine {

class LocalStore {
public:
    static constexpr const char* kFileName = "localstore.json";

    // A value of another type reads as the default.
    static std::string GetString(std::string_view key, const std::string& defaultValue = {});
    static void SetString(std::string_view key, const std::string& value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes when something changed; false (and an error log) when the write failed.
    static bool Save();
    // The file in use.
    static std::string FilePath();

    // Forgets the loaded store without saving (the next use reloads).
    static void Reset();
};

}  // namespace engine
