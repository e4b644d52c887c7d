#pragma once
// The bundle container "<name>.ab": a zip holding
//   manifest.json  { "format": "gamebundle", "version": 1, "name": "ui_main",
//                    "kind": "asset" | "scene", "main": { "id": 1, "kind": "Template" },
//                    "scenes": [ "Level1" ] }
//   objects.json   { "objects": [ { "id": 1, "kind": "Template", "name": "...", ... } ] }
//   scenes/<name>.json   scene documents of a scene bundle
//   data/...       binary entries: pixels, mesh arrays, font, audio and text bytes
// Objects refer to each other as { "ref": <id> }. Per kind:
//   Template      "object": an object document (components through the registry);
//                 its objects may carry an "id" (unique in the bundle) and its
//                 component fields may hold references (BundleRefs.h); a field
//                 value that is an object with a "ref" key is always taken for one
//   Texture       "width", "height", "format" (RGBA32|RGB24|Alpha8), "pixels": entry
//                 or "image": entry of PNG / JPEG bytes
//   Shader        "renderQueue", "properties": [names]
//   Material      "shader": ref | shader name, "renderQueue", "textures": {prop: ref},
//                 "floats": {prop: n}, "colors": {prop: [r,g,b,a]}
//   Font, AudioClip   "data": entry
//   TextAsset     "data": entry or "text"
//   AnimationClip "length", "frameRate", "loop", "wrapMode", "events": [{time, function, string, float, int}]
//   Mesh          "data": entry in the mesh array layout below
//   DataAsset     "type", "fields": {...}; a top-level field may be {"ref": id}
//                 of an asset other than a template or a data asset
//
// A bundle is untrusted input. Reading never uses an entry name as a file
// path; names that are absolute, hold "..", a backslash or a drive, and
// duplicate names, are refused, as are sizes and counts past the caps below.
// Parsing needs no engine state and runs on any thread; it gives plain data
// that AssetBundle turns into engine objects on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"

namespace engine {

struct BundleLimits {
    static constexpr size_t kMaxEntries = 65536;
    static constexpr uint64_t kMaxEntryBytes = uint64_t(512) * 1024 * 1024;
    static constexpr uint64_t kMaxTotalBytes = uint64_t(1024) * 1024 * 1024;
    static constexpr uint64_t kMaxDocumentBytes = uint64_t(64) * 1024 * 1024;
    // Pixels the textures of one bundle may decode to, together (one small
    // image may stand for many large textures).
    static constexpr uint64_t kMaxPixelBytes = uint64_t(512) * 1024 * 1024;
    static constexpr size_t kMaxObjects = 100000;
    static constexpr size_t kMaxScenes = 1024;
    static constexpr size_t kMaxNameLength = 256;
    static constexpr size_t kMaxEntryNameLength = 512;
    // Inflation past kRatioFloor bytes (an entry, or all entries together)
    // may not exceed kMaxRatio times the compressed size, as in the zip wrapper.
    static constexpr uint64_t kMaxRatio = 200;
    static constexpr uint64_t kRatioFloor = uint64_t(1) << 20;
};

inline constexpr const char* kBundleFormatId = "gamebundle";
inline constexpr int kBundleFormatVersion = 1;

enum class BundleKind { Asset, Scene };

// Mesh array entry: "GMSH", u32 version 1, u32 vertex count, u32 flags
// (1 normals, 2 uv, 4 colors), u32 index count, then little-endian float
// arrays (vertices xyz, normals xyz, uv xy, colors rgba) and int32 indexes.
// Version 2 (skinned meshes, sub-meshes) adds flag 8 (bone weights) and,
// after the index count, u32 bind-pose count and u32 sub-mesh count; after
// the colours come the bone weights (4 int32 indexes, 4 float weights per
// vertex), then the indexes, the bind poses (16 floats each, column by
// column) and the sub-meshes (int32 first index, int32 index count).
std::string EncodeMeshArrays(const Mesh& mesh);
bool DecodeMeshArrays(std::string_view bytes, Mesh& into, std::string& error);

// True for an entry name the reader accepts.
bool IsSafeEntryName(std::string_view name, std::string* why = nullptr);

struct BundleObjectData {
    int id = 0;
    AssetKind kind = AssetKind::Data;
    std::string name;
    nlohmann::json doc;
    // Decoded payloads, by kind.
    std::string bytes;  // Font, AudioClip, TextAsset
    AudioInfo audio;
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    PixelBuffer pixels;          // filled whole by the read
    std::unique_ptr<Mesh> mesh;  // arrays only; never handed out
};

struct BundleData {
    std::string name;
    BundleKind kind = BundleKind::Asset;
    int mainId = 0;  // 0: no main asset
    std::vector<std::string> sceneNames;
    std::map<std::string, nlohmann::json, std::less<>> scenes;
    std::vector<BundleObjectData> objects;  // document order
    std::map<int, size_t> indexById;
};

class BundleReader {
public:
    // Null with `error` set for anything malformed, hostile or truncated.
    static std::unique_ptr<BundleData> ParseFile(const std::string& path, std::string& error);
    static std::unique_ptr<BundleData> ParseMemory(const void* data, size_t size, std::string& error);
    // The directory (names, sizes, caps) and the manifest only, nothing of
    // the objects: whether a file is a bundle container worth opening. The
    // result holds the name, kind, main id and scene names.
    static std::unique_ptr<BundleData> ParseHeadFile(const std::string& path, std::string& error);
    static std::unique_ptr<BundleData> ParseHeadMemory(const void* data, size_t size, std::string& error);
    // Entry names and sizes without parsing the contents (gamebundle list).
    struct EntryInfo {
        std::string name;
        uint64_t size = 0, compressedSize = 0;
        bool stored = false;
    };
    static bool ListFile(const std::string& path, std::vector<EntryInfo>& out, std::string& error);

private:
    static std::unique_ptr<BundleData> OpenFile(const std::string& path, std::string& error, bool headOnly);
};

class BundleWriter {
public:
    BundleWriter(std::string name, BundleKind kind);

    // A fresh object id (ids added by hand are taken into account).
    int NextId();
    void SetMainAsset(int id, AssetKind kind);
    // doc holds "id", "kind", "name" and the kind's fields.
    void AddObject(nlohmann::json doc);
    void AddEntry(std::string name, std::string bytes, bool compress = true);
    void AddScene(std::string name, nlohmann::json document);

    // Conveniences that write the document and its binary entry; each
    // returns the object's id.
    int AddTemplate(const std::string& name, nlohmann::json objectDocument);
    int AddTexture(const Texture2D& texture);
    int AddMesh(const Mesh& mesh);
    int AddBytesAsset(AssetKind kind, const std::string& name, std::string bytes, std::string_view extension);

    bool WriteFile(const std::string& path, std::string& error) const;
    bool WriteMemory(std::string& out, std::string& error) const;

private:
    bool Build(void* archive, std::string& error) const;
    nlohmann::json Manifest() const;

    std::string m_name;
    BundleKind m_kind;
    int m_mainId = 0;
    AssetKind m_mainKind = AssetKind::Template;
    int m_nextId = 1;
    nlohmann::json m_objects = nlohmann::json::array();
    std::vector<std::string> m_sceneNames;
    std::vector<std::pair<std::string, std::string>> m_scenes;
    struct Entry {
        std::string name, bytes;
        bool compress;
    };
    std::vector<Entry> m_entries;
};

}  // namespace engine
