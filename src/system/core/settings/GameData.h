#pragma once
// The settings store: the shipped settings (a JSON object carried as the text
// resource "txt/data_game") and their local copy in the writable data folder,
// rewritten whole on every change. Readers get every value as text.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameData {
public:
    using Dictionary = nlohmann::ordered_json;
    using DictionaryPtr = std::shared_ptr<Dictionary>;
    using EVENT_VOID = std::function<void()>;

    static GameData* getInstance();

    // Reads both copies, then calls func when given.
    void Init(const EVENT_VOID& func = nullptr);
    // Sets or adds a local value, then rewrites the local file.
    void Save(const std::string& key, const Dictionary& obj);
    // Removes a local value when present, then rewrites the local file.
    void Delete(const std::string& key);
    std::optional<std::string> GetLocalValue(const std::string& key) const;
    std::optional<std::string> GetSourceValue(const std::string& key) const;
    // The local settings become the shipped ones (one shared dictionary).
    void ReplaceSourceToLocal();
    // Keys both copies hold with different values, in the shipped order,
    // leaving out the bookkeeping the client itself keeps in the local copy
    // (hot-update and sub-package versions).
    std::vector<std::string> ShippedDifferences() const;
    // One warning naming those keys and the local file whose values stand,
    // once per Init; nothing when the copies agree.
    void ReportShippedDifferences();

    // The text form readers receive: texts as they are, integers in decimal,
    // booleans "True"/"False", other numbers in their shortest decimal form.
    static std::optional<std::string> ValueToText(const Dictionary& value);

    // Where a local copy that could not be read is kept aside.
    static std::string DamagedCopyPath();

    // Key names; the scripts may read and change them.
    static std::string key_bigVersion;
    static std::string key_miniVersion;
    static std::string key_auditVersion;
    static std::string key_bundleVersionCode;
    static std::string key_hotfix_flag;
    static std::string key_packgeType;
    static std::string key_platformMacro;
    static std::string key_subpackageIndex;
    static std::string key_subpackageTotal;
    static std::string key_debug_log_local;
    static std::string key_debug_log_https;
    static std::string key_external_test;
    static std::string key_external_channel_id;
    static std::string key_internal_channel_id;
    static std::string key_hotfix_version;

    static DictionaryPtr m_sourceData;
    static DictionaryPtr m_gameData;

    // Drops the loaded data (tests; the store itself survives restarts).
    static void ResetForTests();

private:
    GameData() = default;
    bool WriteFile();
    // The object in text, or null with the reason.
    static DictionaryPtr ParseObject(const std::string& text, std::string* reason = nullptr);
    static std::string ShippedText(bool& found);

    static std::unique_ptr<GameData> m_instance;
    bool m_differencesReported = false;
};
