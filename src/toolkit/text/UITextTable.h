#pragma once
// Text by key for the current language, from tables loaded per language or
// from one comma-separated sheet ("KEY,English,Chinese" then one row per
// key). Switching the language (kept in the settings store as "Language")
// tells every enabled UILocalizedLabel to show its key's text again.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace toolkit {

class UITextTable {
public:
    static constexpr const char* kLanguageKey = "Language";

    static void Load(const std::string& language, std::map<std::string, std::string> table);
    // False (nothing changed) when the sheet has no header or a row is malformed.
    static bool LoadSheet(std::string_view csv);
    static std::vector<std::string> knownLanguages();
    // The saved language, else the first one loaded.
    static const std::string& language();
    static bool SetLanguage(const std::string& language);
    // The key itself when the current language has no text for it.
    static std::string Get(const std::string& key);
    static bool Exists(const std::string& key);
    // Forgets everything (tests, and a rebuild of the client's state).
    static void Clear();
};

}  // namespace toolkit
