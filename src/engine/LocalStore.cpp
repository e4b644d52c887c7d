/*
 * Keeps settings as one JSON object in memory, backed by a file. Getters and setters take the
 * mutex and then go through Loaded, which reads the file on first use or when its path has
 * changed. Setters change memory only and mark it dirty; Save writes it out. Save and Reset act on
 * the store as it stands, without loading it.
 */
#include "engine/LocalStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
    bool loaded = false;
    std::string path;
    nlohmann::json data = nlohmann::json::object();
    bool dirty = false;
};

Store& S() {
    static Store s;
    return s;
}

// The store may be saved from a thread that ends the process (a kill timer)
// while the main thread uses it.
std::recursive_mutex& Mutex() {
    // Recursive because Loaded, called with the lock held, may call Save, which locks again.
    static std::recursive_mutex m;
    return m;
}

void Load(Store& s, const std::string& path) {
    // Set before the file is read, so a missing or damaged file counts as loaded too and is not
    // tried again on each call.
    s.loaded = true;
    s.path = path;
    s.data = nlohmann::json::object();
    s.dirty = false;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json parsed = JsonDocument::Parse<nlohmann::json>(ss.str());
    if (!parsed.is_discarded() && parsed.is_object()) {
        s.data = std::move(parsed);
        return;
    }
    // Moving the file keeps its bytes from being overwritten by the next Save; an earlier file
    // with the aside name is replaced.
    std::string aside = path + ".damaged";
    fs::rename(path, aside, ec);
    Log::Error("LocalStore: damaged file '" + path + "' moved to '" + aside + "'" +
               (ec ? " (move failed: " + ec.message() + ")" : std::string()) + "; starting with an empty store");
}

Store& Loaded() {
    Store& s = S();
    std::string path = LocalStore::FilePath();
    if (s.loaded && s.path == path) return s;
    // This has to come before Load, which replaces both path and data: Save still writes to the
    // old path here.
    if (s.loaded && s.dirty) LocalStore::Save();  // the writable folder moved: keep what was set
    Load(s, path);
    return s;
}

bool WriteAtomically(const std::string& path, const std::string& text) {
    return AtomicFile::Write(path, text, nullptr, /*makeFolders*/ true);
}

}  // namespace

std::string LocalStore::FilePath() { return (fs::path(Application::GetPersistentDataPath()) / kFileName).string(); }

std::string LocalStore::GetString(std::string_view key, const std::string& defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto& d = Loaded().data;
    auto it = d.find(std::string(key));
    return (it != d.end() && it->is_string()) ? it->get<std::string>() : defaultValue;
}

void LocalStore::SetString(std::string_view key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = Loaded();
    s.data[std::string(key)] = value;
    s.dirty = true;
}

int LocalStore::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto& d = Loaded().data;
    auto it = d.find(std::string(key));
    // No conversion is made: a stored 2.0 is not an integer and gives the default.
    return (it != d.end() && it->is_number_integer()) ? it->get<int>() : defaultValue;
}

void LocalStore::SetInt(std::string_view key, int value) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = Loaded();
    s.data[std::string(key)] = value;
    s.dirty = true;
}

float LocalStore::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto& d = Loaded().data;
    auto it = d.find(std::string(key));
    // Integers count as another type here: after SetInt with 3, GetFloat gives the default.
    return (it != d.end() && it->is_number_float()) ? it->get<float>() : defaultValue;
}

void LocalStore::SetFloat(std::string_view key, float value) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = Loaded();
    // Stored as a floating number, so 2 is written as 2.0 and still passes GetFloat's type test
    // after a reload.
    s.data[std::string(key)] = static_cast<double>(value);
    s.dirty = true;
}

bool LocalStore::HasKey(std::string_view key) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return Loaded().data.contains(std::string(key));
}

void LocalStore::DeleteKey(std::string_view key) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = Loaded();
    // Deleting an absent key leaves the store unchanged, so it causes no write.
    if (s.data.erase(std::string(key)) > 0) s.dirty = true;
}

void LocalStore::DeleteAll() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = Loaded();
    s.data = nlohmann::json::object();
    s.dirty = true;
}

bool LocalStore::Save() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Store& s = S();
    // Uses S() and not Loaded(), which itself calls Save when the path has changed and would
    // recurse without end.
    if (!s.loaded || !s.dirty) return true;
    if (!WriteAtomically(s.path, s.data.dump(1))) {
        Log::Error("LocalStore: cannot write '" + s.path + "'");
        // The store stays dirty, so a later Save tries again.
        return false;
    }
    s.dirty = false;
    return true;
}

void LocalStore::Reset() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    S() = Store{};
}

}  // namespace engine
