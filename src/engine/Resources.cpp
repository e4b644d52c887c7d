/*
 * Turns a relative resource path into bytes and the bytes into an asset. The typed loaders share
 * Find, which normalises and checks the path, then tries the allowed extensions in memory and
 * after that under the root folder; the loader decodes what was found. The root and the registered
 * bytes sit in one state object that Reset replaces whole, so a reset also forgets the folder
 * given to SetRoot.
 */
#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/ObjectDocument.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ResState {
    std::string root = "gamedata/resources";
    // Keys are normalised paths with whatever extension Register was given.
    std::map<std::string, std::string, std::less<>> memory;
};

ResState& S() {
    static ResState s;
    return s;
}

using Extensions = std::initializer_list<const char*>;
// The order is the priority: with both a.txt and a.json present, "a" gives a.txt. The empty entry
// lets a caller write the full name, such as "a.json"; the lists below have none, so images, fonts
// and sounds are asked for without their extension.
const Extensions kTextExtensions = {".txt", ".json", ".bytes", ".lua", ""};
const Extensions kImageExtensions = {".png", ".jpg"};
const Extensions kFontExtensions = {".ttf", ".otf"};
const Extensions kAudioExtensions = {".wav", ".ogg"};

// Makes backslashes into forward slashes, so that "txt\a" and "txt/a" reach the same memory key.
std::string Normalize(std::string_view path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    return p;
}

bool ReadFile(const fs::path& file, std::string& out) {
    // Binary mode, since text mode on Windows would translate line endings and damage images,
    // fonts and sounds.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Finds the path in memory or on disk; `name` is the resolved path for logs.
bool Find(std::string_view path, std::string& bytes, std::string& name, Extensions extensions = kTextExtensions) {
    std::string p = Normalize(path);
    // Checked before both lookups, so a resource registered under a refused path is not found
    // either.
    if (!Resources::IsSafeRelativePath(p)) {
        Log::Warning("Resources: refused path '" + std::string(path) + "'");
        return false;
    }
    auto& s = S();
    // Memory is tried with all the extensions before the disk is touched, so a registered a.lua
    // wins over an a.txt on disk.
    for (const char* ext : extensions) {
        auto it = s.memory.find(p + ext);
        if (it != s.memory.end()) {
            bytes = it->second;
            name = it->first;
            return true;
        }
    }
    for (const char* ext : extensions) {
        fs::path file = fs::path(s.root) / (p + ext);
        // With an error_code the file test gives false on a failure instead of throwing, and the
        // search goes on to the next extension.
        std::error_code ec;
        if (fs::is_regular_file(file, ec) && ReadFile(file, bytes)) {
            name = file.string();
            return true;
        }
    }
    return false;
}

std::string BaseName(std::string_view path) {
    std::string p = Normalize(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

void Resources::SetRoot(const std::string& dir) { S().root = dir; }
const std::string& Resources::GetRoot() { return S().root; }

// Compares whole segments between slashes of either kind, so "a/../b" is refused while "a..b/c"
// passes. Backslashes are handled here as well because scene names are checked without going
// through Normalize.
bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 1024) return false;
    if (path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    if (path[0] == '/' || path[0] == '\\') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        // The last segment ends at the path's end, which puts start past the size and stops the
        // loop. For "a/.." the segments are 0 to 1 and 2 to 4, and the second one is refused.
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Searches in the same order as Find but with the text extensions only, so an image resolves only
// when its extension is written out. A memory hit gives the key, a disk hit the path including the
// root.
std::string Resources::Resolve(std::string_view path) {
    std::string p = Normalize(path);
    if (!IsSafeRelativePath(p)) return {};
    for (const char* ext : kTextExtensions) {
        if (S().memory.count(p + ext)) return p + ext;
    }
    for (const char* ext : kTextExtensions) {
        fs::path file = fs::path(S().root) / (p + ext);
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) return file.string();
    }
    return {};
}

void Resources::Register(const std::string& path, std::string bytes) { S().memory[Normalize(path)] = std::move(bytes); }

Ref<TextAsset> Resources::LoadTextAsset(std::string_view path) {
    std::string bytes, name;
    if (!Find(path, bytes, name)) return nullptr;
    // The name comes from the path as asked for, not from the file found: "txt/a" found as a.json
    // is named "a".
    return MakeRef<TextAsset>(BaseName(path), std::move(bytes));
}

Ref<GameObject> Resources::LoadTemplate(std::string_view path) {
    std::string bytes, name;
    if (!Find(path, bytes, name)) return nullptr;
    // These three bytes are the UTF-8 byte order mark that some editors write; it is not part of
    // the JSON text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // Default reason for text that parses but holds something else, such as an array.
    std::string reason = "not a JSON object";
    nlohmann::json doc = JsonDocument::Parse<nlohmann::json>(bytes, &reason);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Resources: '" + name + "' is not a JSON object document (" + reason + ")");
        return nullptr;
    }
    // A scene-shaped document holding one object is accepted too.
    if (auto objs = doc.find("objects");
        objs != doc.end() && objs->is_array() && objs->size() == 1 && !doc.contains("components")) {
        return ObjectDocument::BuildTemplate((*objs)[0], name);
    }
    return ObjectDocument::BuildTemplate(doc, name);
}

Ref<Texture2D> Resources::LoadTexture(std::string_view path) {
    std::string bytes, name;
    if (!Find(path, bytes, name, kImageExtensions)) return nullptr;
    auto texture = MakeRef<Texture2D>(BaseName(path), 1, 1);
    std::string error;
    if (!texture->LoadImage(bytes, &error)) {
        Log::Error("Resources: '" + name + "' is not a readable image (" + error + ")");
        return nullptr;
    }
    return texture;
}

Ref<Font> Resources::LoadFont(std::string_view path) {
    std::string bytes, name, error;
    if (!Find(path, bytes, name, kFontExtensions)) return nullptr;
    if (!Font::IsFontData(bytes, &error)) {
        Log::Error("Resources: '" + name + "' is not a font file (" + error + ")");
        return nullptr;
    }
    return MakeRef<Font>(BaseName(path), std::move(bytes));
}

Ref<AudioClip> Resources::LoadAudioClip(std::string_view path) {
    std::string bytes, name, error;
    if (!Find(path, bytes, name, kAudioExtensions)) return nullptr;
    AudioInfo info;
    // Must run before the bytes are moved into the clip, which gets them undecoded along with the
    // info read here.
    if (!ReadAudioHeader(bytes, info, error)) {
        Log::Error("Resources: '" + name + "' is not a sound file (" + error + ")");
        return nullptr;
    }
    return MakeRef<AudioClip>(BaseName(path), std::move(bytes), std::move(info));
}

void Resources::Reset() { S() = ResState{}; }

}  // namespace engine
