// gamebundle: packs a source folder into a bundle container and inspects
// containers, with the engine's own writer and reader.
//
//   gamebundle pack SRC_DIR OUT.ab
//   gamebundle list X.ab
//   gamebundle check X.ab
//
// check opens the bundle as the client does (its own component types, the
// main asset an asset bundle hands out), so what passes here loads there.
//
// SRC_DIR holds manifest.json ({"name", "kind": "asset"|"scene", "main": id,
// "scenes": [names]}; the name is the output file's name without ".ab", and
// may be left out), objects.json ({"objects": [...]} as in the container,
// with "file": "<path below SRC_DIR>" in place of entries) and, for a scene
// bundle, scenes/<name>.json. Texture files (PNG, JPEG) are checked and
// stored as they are; a Template may take its object document from a file;
// a Mesh gives its arrays inline ("vertices", "normals", "uv", "colors",
// "triangles"; for a skinned mesh also "boneWeights": [[i0, i1, i2, i3, w0,
// w1, w2, w3], ...] one per vertex, "bindposes": [[16 numbers, column by
// column], ...] one per bone, and "subMeshes": [[first index, index count],
// ...]). An AnimationClip takes "length", "frameRate", "loop" and
// "wrapMode"; an Animator component lists its controller's clips in its
// field "clips" ([{"ref": id}, ...]); a SkinnedMeshRenderer names its
// "sharedMesh", "bones" (objects of its own template) and "sharedMaterials".
// A DataAsset of type "CAvaPartData" is an avatar part: "fields" {"content":
// [bone names], "mesh": {"ref": id}, "material": {"ref": id}, "shader":
// "kind|name", "shaderGUID": text}.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/AssetBundle.h"
#include "engine/Assets.h"
#include "engine/BundleArchive.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/JsonDocument.h"
#include "engine/JsonFields.h"
#include "system/startup/StartupComponents.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: gamebundle pack SRC_DIR OUT.ab   pack a source folder into a bundle\n"
    "       gamebundle list X.ab             list a bundle's manifest, objects and entries\n"
    "       gamebundle check X.ab            read and check a bundle; exit status 1 when refused\n"
    "       gamebundle --help\n";

struct Failure {
    std::string what;
};

// The source folder as packing started, its links resolved.
fs::path g_sourceRoot;

// A file read for packing stays inside the source folder once links are
// followed: a link out of it would pack whatever it points at.
void CheckInsideSource(const fs::path& p) {
    if (g_sourceRoot.empty()) return;
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec) throw Failure{"cannot resolve '" + p.string() + "': " + ec.message()};
    auto [rootEnd, _] = std::mismatch(g_sourceRoot.begin(), g_sourceRoot.end(), real.begin(), real.end());
    if (rootEnd != g_sourceRoot.end())
        throw Failure{"'" + p.string() + "' leads out of the source folder (to '" + real.string() + "')"};
}

std::string ReadFile(const fs::path& p) {
    CheckInsideSource(p);
    std::ifstream in(p, std::ios::binary);
    if (!in) throw Failure{"cannot read '" + p.string() + "'"};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

json ReadJsonFile(const fs::path& p) {
    std::string why;
    json j = engine::JsonDocument::Parse<json>(ReadFile(p), &why);
    if (j.is_discarded()) throw Failure{"'" + p.string() + "' is " + why};
    return j;
}

// Source files stay inside the source folder.
fs::path SourceFile(const fs::path& root, const json& obj) {
    if (!obj.contains("file") || !obj["file"].is_string()) throw Failure{"object " + obj.dump() + " needs a \"file\""};
    std::string rel = obj["file"].get<std::string>();
    std::string why;
    if (!IsSafeEntryName(rel, &why)) throw Failure{"file name '" + rel + "' refused: " + why};
    return root / rel;
}

std::string Extension(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

void MeshFromJson(const json& o, Mesh& m) {
    auto vec3 = [](const json& a, std::vector<Vector3>& out) {
        for (const auto& v : a) {
            Vector3 x;
            if (!JsonFields::ReadVector3(v, x)) throw Failure{"bad vector " + v.dump()};
            out.push_back(x);
        }
    };
    if (o.contains("vertices")) vec3(o["vertices"], m.vertices);
    if (o.contains("normals")) vec3(o["normals"], m.normals);
    if (o.contains("uv")) {
        for (const auto& v : o["uv"]) {
            Vector2 x;
            if (!JsonFields::ReadVector2(v, x)) throw Failure{"bad uv " + v.dump()};
            m.uv.push_back(x);
        }
    }
    if (o.contains("colors")) {
        for (const auto& v : o["colors"]) {
            Color c;
            if (!JsonFields::ReadColor(v, c)) throw Failure{"bad colour " + v.dump()};
            m.colors.push_back(c);
        }
    }
    if (o.contains("triangles")) {
        for (const auto& i : o["triangles"]) {
            if (!i.is_number_integer()) throw Failure{"bad triangle index " + i.dump()};
            m.triangles.push_back(i.get<int32_t>());
        }
    }
    auto numbers = [](const json& v, size_t n, const char* what) {
        if (!v.is_array() || v.size() != n) throw Failure{std::string("bad ") + what + " " + v.dump()};
        for (const auto& x : v) {
            if (!x.is_number()) throw Failure{std::string("bad ") + what + " " + v.dump()};
        }
    };
    if (o.contains("boneWeights")) {
        for (const auto& v : o["boneWeights"]) {
            numbers(v, 8, "bone weight");
            for (size_t k = 0; k < 4; ++k) {
                if (!v[k].is_number_integer()) throw Failure{"bad bone weight " + v.dump()};
            }
            m.boneWeights.push_back({v[0].get<int32_t>(), v[1].get<int32_t>(), v[2].get<int32_t>(), v[3].get<int32_t>(),
                                     v[4].get<float>(), v[5].get<float>(), v[6].get<float>(), v[7].get<float>()});
        }
    }
    if (o.contains("bindposes")) {
        for (const auto& v : o["bindposes"]) {
            numbers(v, 16, "bind pose");
            Matrix4x4 b;
            for (size_t k = 0; k < 16; ++k) b.m[k] = v[k].get<float>();
            m.bindposes.push_back(b);
        }
    }
    if (o.contains("subMeshes")) {
        for (const auto& v : o["subMeshes"]) {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
                throw Failure{"bad sub-mesh " + v.dump()};
            m.subMeshes.push_back({v[0].get<int32_t>(), v[1].get<int32_t>()});
        }
    }
    std::string err;
    if (!m.IsValid(&err)) throw Failure{"mesh '" + m.GetName() + "': " + err};
}

int Pack(const fs::path& src, const std::string& out) {
    std::error_code ec;
    g_sourceRoot = fs::canonical(src, ec);
    if (ec) throw Failure{"cannot open the source folder '" + src.string() + "': " + ec.message()};
    json manifest = ReadJsonFile(src / "manifest.json");
    std::string kind = manifest.value("kind", std::string("asset"));
    if (kind != "asset" && kind != "scene") throw Failure{"manifest: kind must be \"asset\" or \"scene\""};
    // The loader finds a bundle by its file name and the engine knows it by
    // its manifest name: the two are one, or two files could carry one name.
    const std::string fileName = fs::path(out).stem().string();
    if (!manifest.contains("name")) manifest["name"] = fileName;
    if (!manifest["name"].is_string()) throw Failure{"manifest: the name is not a text"};
    const std::string name = manifest["name"].get<std::string>();
    if (name != fileName)
        throw Failure{"manifest: the name '" + name + "' differs from the file name '" +
                      fs::path(out).filename().string() + "' (the bundle would be loaded as '" + fileName +
                      "' and known as '" + name + "')"};
    BundleWriter w(name, kind == "scene" ? BundleKind::Scene : BundleKind::Asset);

    std::map<int, std::string> kinds;
    if (fs::exists(src / "objects.json")) {
        json objects = ReadJsonFile(src / "objects.json");
        if (!objects.contains("objects") || !objects["objects"].is_array())
            throw Failure{"objects.json: 'objects' is not an array"};
        for (json o : objects["objects"]) {
            if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer() || !o.contains("kind") ||
                !o["kind"].is_string())
                throw Failure{"objects.json: every object needs an integer id and a kind"};
            const int id = o["id"].get<int>();
            const std::string k = o["kind"].get<std::string>();
            AssetKind ak;
            if (!AssetKindFromName(k, ak)) throw Failure{"object " + std::to_string(id) + ": unknown kind '" + k + "'"};
            if (!kinds.emplace(id, k).second) throw Failure{"duplicate id " + std::to_string(id)};
            if (!o.contains("name")) o["name"] = "object" + std::to_string(id);
            const std::string base = "data/" + std::to_string(id);
            switch (ak) {
                case AssetKind::Template:
                    if (o.contains("file")) {
                        o["object"] = ReadJsonFile(SourceFile(src, o));
                        o.erase("file");
                    }
                    break;
                case AssetKind::Texture:
                    if (o.contains("file")) {
                        fs::path f = SourceFile(src, o);
                        Texture2D t(o["name"].get<std::string>(), 0, 0);
                        std::string err;
                        if (!t.LoadImage(ReadFile(f), &err)) throw Failure{"'" + f.string() + "': " + err};
                        // The image goes in as it is (the reader decodes PNG and
                        // JPEG): raw pixels would be hundreds of times larger.
                        // Decoding here refuses a bad image at packing time.
                        o.erase("file");
                        const std::string ext = Extension(f) == ".png" ? ".png" : ".jpg";
                        o["image"] = base + ext;
                        w.AddEntry(base + ext, ReadFile(f), false);
                    }
                    break;
                case AssetKind::Mesh:
                    if (!o.contains("data")) {
                        Mesh m(o["name"].get<std::string>());
                        MeshFromJson(o, m);
                        for (const char* a : {"vertices", "normals", "uv", "colors", "triangles", "boneWeights",
                                              "bindposes", "subMeshes"})
                            o.erase(a);
                        o["data"] = base + ".mesh";
                        w.AddEntry(base + ".mesh", EncodeMeshArrays(m), true);
                    }
                    break;
                case AssetKind::Font:
                case AssetKind::AudioClip:
                case AssetKind::Text:
                    if (o.contains("file")) {
                        fs::path f = SourceFile(src, o);
                        std::string bytes = ReadFile(f), err;
                        AudioInfo info;
                        if (ak == AssetKind::Font && !Font::IsFontData(bytes, &err))
                            throw Failure{"'" + f.string() + "': " + err};
                        if (ak == AssetKind::AudioClip && !ReadAudioHeader(bytes, info, err))
                            throw Failure{"'" + f.string() + "': " + err};
                        o.erase("file");
                        o["data"] = base + Extension(f);
                        w.AddEntry(base + Extension(f), std::move(bytes), true);
                    }
                    break;
                default:
                    break;
            }
            w.AddObject(std::move(o));
        }
    }
    if (manifest.contains("main") && !manifest["main"].is_null()) {
        if (!manifest["main"].is_number_integer()) throw Failure{"manifest: 'main' must be an object id"};
        int id = manifest["main"].get<int>();
        auto it = kinds.find(id);
        if (it == kinds.end()) throw Failure{"manifest: main id " + std::to_string(id) + " is not an object"};
        AssetKind ak;
        AssetKindFromName(it->second, ak);
        w.SetMainAsset(id, ak);
    }
    if (manifest.contains("scenes")) {
        for (const auto& s : manifest["scenes"]) {
            if (!s.is_string()) throw Failure{"manifest: scene names are texts"};
            std::string n = s.get<std::string>();
            std::string why;
            if (!IsSafeEntryName(n, &why)) throw Failure{"scene name '" + n + "' refused: " + why};
            w.AddScene(n, ReadJsonFile(src / "scenes" / (n + ".json")));
        }
    }
    g_sourceRoot.clear();
    std::string error;
    if (!w.WriteFile(out, error)) throw Failure{error};
    // What we wrote must read back.
    if (!BundleReader::ParseFile(out, error)) {
        std::error_code ec;
        fs::remove(out, ec);
        throw Failure{"the packed bundle does not read back: " + error};
    }
    return 0;
}

void CheckExists(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw Failure{"'" + path + "' does not exist"};
    if (!fs::is_regular_file(path, ec)) throw Failure{"'" + path + "' is not a file"};
}

int List(const std::string& path) {
    CheckExists(path);
    std::vector<BundleReader::EntryInfo> entries;
    std::string error;
    auto data = BundleReader::ParseFile(path, error);
    if (!data) throw Failure{"'" + path + "': refused: " + error};
    BundleReader::ListFile(path, entries, error);
    std::cout << "bundle " << data->name << " (" << (data->kind == BundleKind::Scene ? "scene" : "asset") << ")\n";
    if (data->mainId) std::cout << "main " << data->mainId << "\n";
    for (const auto& s : data->sceneNames) std::cout << "scene " << s << "\n";
    for (const auto& o : data->objects)
        std::cout << "object " << o.id << " " << AssetKindName(o.kind) << " " << o.name << "\n";
    for (const auto& e : entries)
        std::cout << "entry " << e.name << " " << e.size << " " << (e.stored ? "stored" : "deflated") << "\n";
    return 0;
}

// Builds the bundle in a headless engine with the client's component types
// and returns the first error the engine logged (empty when it loaded).
std::string LoadAsTheClientDoes(const std::string& path) {
    Engine::Instance();
    RegisterEngineComponents();
    RegisterStartupComponents();
    std::string first;
    Log::SetLogHandler([&](LogType type, const std::string& message, const std::string&) {
        if ((type == LogType::Error || type == LogType::Exception) && first.empty()) first = message;
    });
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    if (bundle && !bundle->IsSceneBundle() && !bundle->GetMainAsset() && first.empty())
        first = "an asset bundle without a main asset: the loader hands out nothing";
    const bool loaded = static_cast<bool>(bundle);
    if (loaded) bundle->Unload(true);  // after this the handle reads as none
    Log::SetLogHandler(nullptr);
    if (!loaded && first.empty()) first = "not loaded";
    return first;
}

int Check(const std::string& path) {
    CheckExists(path);
    std::string error;
    auto data = BundleReader::ParseFile(path, error);
    if (data) error = LoadAsTheClientDoes(path);
    if (!data || !error.empty()) {
        std::cerr << "gamebundle: " << path << ": refused: " << error << "\n";
        return 1;
    }
    std::cout << path << ": ok, bundle " << data->name << ", " << data->objects.size() << " objects, "
              << data->sceneNames.size() << " scenes\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    try {
        if (args[0] == "pack" && args.size() == 3) return Pack(args[1], args[2]);
        if (args[0] == "list" && args.size() == 2) return List(args[1]);
        if (args[0] == "check" && args.size() == 2) return Check(args[1]);
    } catch (const Failure& f) {
        std::cerr << "gamebundle: " << f.what << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "gamebundle: " << e.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
