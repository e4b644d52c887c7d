/*
 * Keeps the client's settings as two JSON objects: the shipped one, loaded as a resource, and the
 * local one, backed by a writable file. Init fills both, choosing where the local values come
 * from, and should run before values are read. GetLocalValue and GetSourceValue then answer from
 * memory as text, while Save, Delete and ReplaceSourceToLocal change the local object and rewrite
 * the file through WriteFile. The objects are static, and both pointers refer to the same one when
 * the local settings start from the shipped ones.
 */
#include "system/core/settings/GameData.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/Util.h"

std::unique_ptr<GameData> GameData::m_instance;
GameData::DictionaryPtr GameData::m_sourceData;
GameData::DictionaryPtr GameData::m_gameData;

// These strings are the names inside the settings JSON, so a changed one no longer matches values
// already stored in local copies.
std::string GameData::key_bigVersion = "bigVersion";
std::string GameData::key_miniVersion = "miniVersion";
std::string GameData::key_auditVersion = "auditVersion";
std::string GameData::key_bundleVersionCode = "bundleVersionCode";
std::string GameData::key_hotfix_flag = "hotfix_flag";
std::string GameData::key_packgeType = "packgeType";
std::string GameData::key_platformMacro = "platformMacro";
std::string GameData::key_subpackageIndex = "subpackageIndex";
std::string GameData::key_subpackageTotal = "subpackageTotal";
std::string GameData::key_debug_log_local = "debug_log_local";
std::string GameData::key_debug_log_https = "debug_log_https";
std::string GameData::key_external_test = "external_test";
std::string GameData::key_external_channel_id = "external_channel_id";
std::string GameData::key_internal_channel_id = "internal_channel_id";
std::string GameData::key_hotfix_version = "hotfixVersion";

namespace {

// Leaves out untouched when the file cannot be opened or read. An empty file counts as read and
// gives empty text, which ParseObject then refuses.
bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    // A byte-order mark some editors add is not part of the JSON.
    if (out.rfind("\xEF\xBB\xBF", 0) == 0) out.erase(0, 3);
    return true;
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF), which is what the JSON writer keeps unchanged.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // n counts the bytes after the lead byte and cp gathers the code point. For C3 A9, n is 1
        // and cp goes from 3 to (3 << 6) | 0x29 = 0xE9.
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            // A continuation byte without a lead byte (0x80 to 0xBF), or a byte from 0xF8 up,
            // cannot start a character.
            return false;
        }
        // i + n is the index of the sequence's last byte, so this refuses a character cut off by
        // the end of the text.
        if (i + n >= text.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest value for each n. C0 80 gives 0, below 0x80, and is refused as overlong; F5
        // 80 80 80 passes the lead-byte test but gives 0x140000, above the upper limit.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

// Creates the object on first use but loads no settings; GetLocalValue finds nothing while the
// dictionary is still null.
GameData* GameData::getInstance() {
    if (!m_instance) {
        m_instance.reset(new GameData());
        // The helpers log their JSON failures in external-test builds, which
        // only the settings can tell.
        Util::logJsonFailures = &GlobalPath::external_test;
    }
    return m_instance.get();
}

// Drops both dictionaries but keeps the instance and the files, so pointers from getInstance stay
// valid.
void GameData::ResetForTests() {
    m_sourceData.reset();
    m_gameData.reset();
}

std::string GameData::DamagedCopyPath() { return GlobalPath::PATH_GAME_DATA_ROOT() + ".damaged"; }

GameData::DictionaryPtr GameData::ParseObject(const std::string& text, std::string* reason) {
    Dictionary j = engine::JsonDocument::Parse<Dictionary>(text, reason);
    if (j.is_discarded()) return nullptr;
    // The rest of the class looks values up by key, so well-formed text such as [1, 2] is refused
    // too. Callers get null for either failure and can tell them apart only by the reason.
    if (!j.is_object()) {
        if (reason) *reason = "not a JSON object";
        return nullptr;
    }
    return std::make_shared<Dictionary>(std::move(j));
}

// The flag separates a missing asset from one whose text is empty, since both return an empty
// string.
std::string GameData::ShippedText(bool& found) {
    found = false;
    auto asset = engine::Resources::Load<engine::TextAsset>(GlobalPath::PATH_GAME_DATA_RESOURCE);
    if (!asset) return {};
    found = true;
    return asset->GetText();
}

void GameData::Init(const EVENT_VOID& func) {
    DB::Log("GameData.Init");
    // Lets ReportShippedDifferences speak once more after a reload.
    m_differencesReported = false;
    bool found = false;
    std::string shipped = ShippedText(found);
    if (!found) {
        DB::LogError("Load Path: " + GlobalPath::PATH_GAME_DATA_RESOURCE + "fail.");
        m_sourceData.reset();
    } else {
        std::string reason;
        m_sourceData = ParseObject(shipped, &reason);
        if (!m_sourceData)
            DB::LogError("GameData: the shipped settings " + GlobalPath::PATH_GAME_DATA_RESOURCE +
                         " cannot be used: " + reason);
    }

    // One writable copy is read and written on every platform, so values
    // saved during a run are the ones read at the next start.
    const std::string local = GlobalPath::PATH_GAME_DATA_ROOT();
    std::string text;
    if (GlobalPath::CheckDataGamePath()) {
        // This word stays when ReadWhole fails; a failed parse puts its own reason here for the
        // log line below.
        std::string reason = "unreadable";
        if (ReadWhole(local, text)) m_gameData = ParseObject(text, &reason);
        if (m_gameData) engine::Log::Info("GameData: the settings in use are the local copy " + local);
        if (!m_gameData) {
            // Keep the damaged copy for inspection and go on with the shipped
            // values, so the client never starts without settings.
            std::error_code ec;
            // An older damaged copy makes way for this one. The error-code overloads do not throw,
            // so a failed remove or rename cannot stop the start.
            std::filesystem::remove(DamagedCopyPath(), ec);
            std::filesystem::rename(local, DamagedCopyPath(), ec);
            DB::LogError("GameData: the local settings " + local + " could not be read as a JSON object (" + reason +
                         "); kept as " + DamagedCopyPath() + " and replaced by the shipped settings");
            m_gameData = m_sourceData;
            // The rename has moved the local file away, so a new one is written from the shipped
            // values, if there are any.
            if (m_gameData) WriteFile();
        }
    } else if (engine::Application::GetPlatform() == engine::RuntimePlatform::WindowsPlayer &&
               ReadWhole(GlobalPath::PATH_GAME_DATA_STREAMING(), text) && (m_gameData = ParseObject(text))) {
        // The Windows player may ship a local copy beside its data; it seeds
        // the writable copy once.
        engine::Log::Info("GameData: no local copy yet; " + local + " starts from " +
                          GlobalPath::PATH_GAME_DATA_STREAMING());
        WriteFile();
    } else {
        // Also reached when the Windows copy is missing or is not a JSON object. Only the pointer
        // is copied, so both names now refer to one dictionary.
        m_gameData = m_sourceData;
        if (m_gameData) {
            engine::Log::Info("GameData: no local copy yet; " + local + " starts from the shipped " +
                              GlobalPath::PATH_GAME_DATA_RESOURCE);
            WriteFile();
        }
    }
    // From here on the local dictionary is not null. This empty one is not written to disk, so the
    // next start looks for settings again.
    if (!m_gameData) m_gameData = std::make_shared<Dictionary>(Dictionary::object());
    // Called last and whether or not settings were found, so the callback can already read values
    // but is not told of a failure.
    if (func) func();
}

void GameData::Save(const std::string& key, const Dictionary& obj) {
    // The file is UTF-8 JSON: invalid bytes are written as U+FFFD, so what
    // reads back differs from what was saved. Say so, naming the key.
    const bool badKey = !IsValidUtf8(key);
    // A bad key is named in preference to a bad value. The key is printed with non-ASCII
    // characters escaped, so the log line itself stays valid text.
    if (badKey || (obj.is_string() && !IsValidUtf8(obj.get_ref<const std::string&>())))
        DB::LogWarning("GameData.Save: the " + std::string(badKey ? "key " : "value of the key ") +
                       Dictionary(key).dump(-1, ' ', true, Dictionary::error_handler_t::replace) +
                       " is not valid UTF-8; it is saved with U+FFFD in place of the invalid bytes");
    if (!m_gameData) m_gameData = std::make_shared<Dictionary>(Dictionary::object());
    (*m_gameData)[key] = obj;
    // Each Save rewrites the whole file, so many in a row cost as many writes. A failed write is
    // logged, and the new value still holds in memory.
    WriteFile();
}

void GameData::Delete(const std::string& key) {
    if (m_gameData) m_gameData->erase(key);
    // The file is rewritten even when the key was not there.
    WriteFile();
}

// Turns a JSON value into the text the getters return. JSON null gives nullopt, so callers cannot
// tell it from a missing key, while an empty string remains a value.
std::optional<std::string> GameData::ValueToText(const Dictionary& v) {
    switch (v.type()) {
        case Dictionary::value_t::string:
            return v.get<std::string>();
        case Dictionary::value_t::boolean:
            // Capitalised, unlike JSON's own true and false, so code comparing the text must
            // expect "True".
            return v.get<bool>() ? "True" : "False";
        case Dictionary::value_t::number_integer:
            return std::to_string(v.get<int64_t>());
        // Kept apart from the signed case because values above the int64 maximum would not fit
        // there.
        case Dictionary::value_t::number_unsigned:
            return std::to_string(v.get<uint64_t>());
        case Dictionary::value_t::number_float: {
            char buf[64];
            // Writes the shortest text that reads back as the same double, whatever the locale:
            // 0.5 gives "0.5" and 1.0 gives "1".
            auto res = std::to_chars(buf, buf + sizeof buf, v.get<double>());
            return std::string(buf, res.ptr);
        }
        case Dictionary::value_t::null:
        case Dictionary::value_t::discarded:
            return std::nullopt;
        default:
            // Arrays and objects come back as compact JSON text.
            return v.dump();
    }
}

std::optional<std::string> GameData::GetLocalValue(const std::string& key) const {
    if (!m_gameData) return std::nullopt;
    auto it = m_gameData->find(key);
    if (it == m_gameData->end()) return std::nullopt;
    return ValueToText(*it);
}

std::optional<std::string> GameData::GetSourceValue(const std::string& key) const {
    if (!m_sourceData) return std::nullopt;
    auto it = m_sourceData->find(key);
    if (it == m_sourceData->end()) return std::nullopt;
    return ValueToText(*it);
}

// Gives up every local value, saved ones included, and shares the shipped dictionary. Without
// shipped settings the local file becomes an empty object.
void GameData::ReplaceSourceToLocal() {
    m_gameData = m_sourceData;
    if (!m_gameData) m_gameData = std::make_shared<Dictionary>(Dictionary::object());
    WriteFile();
}

std::vector<std::string> GameData::ShippedDifferences() const {
    std::vector<std::string> keys;
    // With a shared dictionary, as after a first run from the shipped settings, there is nothing
    // to compare.
    if (!m_sourceData || !m_gameData || m_sourceData == m_gameData) return keys;
    // What the client writes into the local copy by itself, so that it
    // differs from the shipped copy by design.
    const std::string* const bookkeeping[] = {&key_miniVersion, &key_hotfix_version, &key_subpackageIndex,
                                              &key_auditVersion};
    for (const auto& [key, shipped] : m_sourceData->items()) {
        // A named copy for the lambda: clang 14 cannot capture a structured binding.
        const std::string& name = key;
        if (std::any_of(std::begin(bookkeeping), std::end(bookkeeping),
                        [&](const std::string* b) { return *b == name; }))
            continue;
        auto it = m_gameData->find(key);
        // Only keys in both copies with unequal values are listed. Shipped a=1, b=2 against local
        // b=3, c=4 gives just b.
        if (it != m_gameData->end() && *it != shipped) keys.push_back(key);
    }
    return keys;
}

void GameData::ReportShippedDifferences() {
    if (m_differencesReported) return;
    // Set before the comparison, so a call that finds no differences also uses up the one report
    // until the next Init.
    m_differencesReported = true;
    const std::vector<std::string> keys = ShippedDifferences();
    if (keys.empty()) return;
    std::string names;
    // The separator goes before each name but the first, giving "a, b".
    for (const std::string& k : keys) names += (names.empty() ? "" : ", ") + k;
    // Said whatever the debug-log switch: an edit that does not apply must
    // never pass unseen.
    engine::Log::Warning("GameData: the shipped " + GlobalPath::PATH_GAME_DATA_RESOURCE +
                         " differs from the local copy " + GlobalPath::PATH_GAME_DATA_ROOT() + " in " + names +
                         "; the local values are used (shipped values replace the local copy on a first run, when it "
                         "is damaged, and for package types 4-7 when bundleVersionCode or bigVersion changes)");
}

bool GameData::WriteFile() {
    const std::string path = GlobalPath::PATH_GAME_DATA_ROOT();
    DB::Log("WriteFile: " + path);
    // Bound to a reference: a conditional between *m_gameData and a
    // temporary would copy the whole dictionary.
    const Dictionary empty = Dictionary::object();
    const Dictionary& data = m_gameData ? *m_gameData : empty;
    // Compact output with non-ASCII characters kept as they are. The replace handler matters: by
    // default dump throws on invalid UTF-8, and the save would be lost.
    std::string text = data.dump(-1, ' ', false, Dictionary::error_handler_t::replace);
    // A crash mid-write never leaves a torn copy.
    const bool ok = engine::AtomicFile::Write(path, text, nullptr, /*makeFolders*/ true);
    if (!ok) {
        DB::LogError("GameData.WriteFile failed: " + path);
        return false;
    }
    DB::Log("GameData.WriteFile Succeed");
    return true;
}
