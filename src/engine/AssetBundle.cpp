/*
 * Turns parsed bundle data into live engine objects and keeps track of the loaded bundles. The two
 * load functions parse their input and pass it to FromData, which refuses a name already loaded
 * and runs Build. Build creates the objects in passes ordered by what refers to what, then sets
 * the reference fields of templates; if a step fails, the objects made so far are destroyed and
 * the bundle is not listed. Unload destroys the objects or moves them to a kept list, from which
 * UnloadUnusedAssets later releases those that nothing else holds. Both lists are shared by all
 * bundles and emptied on an engine reset.
 */
#include "engine/AssetBundle.h"

#include <atomic>

#include "engine/Application.h"

#include <nlohmann/json.hpp>

#include "engine/BundleCache.h"
#include "engine/BundleRefs.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonFields.h"
#include "engine/Log.h"
#include "engine/ObjectDocument.h"

namespace engine {

using nlohmann::json;

namespace {

// The loaded list holds a reference to each bundle, so a bundle lives until Unload even when the
// caller drops its handle. Its order is load order, which decides which bundle wins when two carry
// a scene of the same name.
struct BundleState {
    std::vector<Ref<AssetBundle>> loaded;
    // Objects of bundles unloaded with their objects kept.
    std::vector<Ref<Object>> kept;
    bool listening = false;
};

BundleState& S() {
    static BundleState s;
    return s;
}

// The flag stays true across resets, so the listener is added once per process however many
// bundles load.
void EnsureResetListener() {
    if (std::exchange(S().listening, true)) return;
    // Objects are gone after a reset; so are the bundles.
    Engine::Instance().AddResetListener([] {
        auto& s = S();
        s.loaded.clear();
        s.kept.clear();
    });
}

// Every component type an object document names must be known before
// anything is built, so a bundle either loads whole or not at all.
bool CheckComponentTypes(const json& obj, int depth, std::string& missing) {
    // A value that is not an object has nothing to check and passes. Anything below the depth
    // limit fails, which also bounds the recursion.
    if (!obj.is_object() || depth > ObjectDocument::kMaxDepth) return depth <= ObjectDocument::kMaxDepth;
    if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                missing = "(a component without a type)";
                return false;
            }
            const std::string type = c["type"].get<std::string>();
            const ComponentType* ct = ComponentRegistry::Find(type);
            if (!ct || !ct->create) {
                // Transform needs no create function as long as it is registered: MapTemplate
                // takes it from the object's own GetTransform rather than from the component list.
                if (type == "Transform" && ct) continue;
                missing = type;
                return false;
            }
        }
    }
    if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array()) {
        for (const auto& k : *kids) {
            if (!CheckComponentTypes(k, depth + 1, missing)) return false;
        }
    }
    return true;
}

// Drops the component fields that hold references: they are set once every
// object of the bundle exists.
void StripRefFields(json& obj, int depth) {
    if (!obj.is_object() || depth > ObjectDocument::kMaxDepth) return;
    if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array()) {
        for (auto& c : *comps) {
            auto f = c.is_object() ? c.find("fields") : c.end();
            if (f == c.end() || !f->is_object()) continue;
            // A field is dropped whole even when the reference is only nested inside it;
            // ApplyRefFields later sets it from the untouched document. erase already returns the
            // next position, so the iterator moves on only when nothing was erased.
            for (auto it = f->begin(); it != f->end();) {
                if (BundleRefs::HoldsRef(it.value()))
                    it = f->erase(it);
                else
                    ++it;
            }
        }
    }
    if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array()) {
        for (auto& k : *kids) StripRefFields(k, depth + 1);
    }
}

// Starts from opaque white, which remains wherever ReadColor writes nothing.
Color ColorOf(const json& v) {
    Color c{1, 1, 1, 1};
    JsonFields::ReadColor(v, c);
    return c;
}

}  // namespace

// Builds one object, or returns null with the reason in error. Pixels and bytes are moved out of
// the data, so an entry can be built only once.
Ref<Object> AssetBundle::BuildObject(BundleObjectData& o, const BundleData& data, std::string& error) {
    const json& doc = o.doc;
    // Needs the id to be in indexById. The result is null unless the target was built in an
    // earlier pass, or earlier in the same one, which is why Build orders the kinds.
    auto ref = [&](const json& r) -> Ref<Object> {
        auto it = data.indexById.find(r["ref"].get<int>());
        return m_objects[it->second];
    };
    switch (o.kind) {
        case AssetKind::Template: {
            std::string missing;
            if (!CheckComponentTypes(doc["object"], 0, missing)) {
                error = "template '" + o.name + "' names the unknown component type '" + missing + "'";
                return nullptr;
            }
            // The document is copied only when it holds references. MapTemplate below still gets
            // the original, because it has to find the very fields that were stripped from the
            // copy.
            const json* built = &doc["object"];
            json stripped;
            if (BundleRefs::HoldsRef(*built)) {
                stripped = *built;
                StripRefFields(stripped, 0);
                built = &stripped;
            }
            Ref<GameObject> go = ObjectDocument::BuildTemplate(*built, "bundle '" + GetName() + "'");
            if (!go || !MapTemplate(doc["object"], go.get(), 0, o.name, error)) {
                if (error.empty()) error = "template '" + o.name + "' could not be built";
                // A tree that was built but could not be matched to its document is destroyed
                // here, since Build has no handle to it yet.
                if (go) GameObject::DestroyImmediate(go.get(), true);
                return nullptr;
            }
            // The bundle's name for the object replaces the one from the object document. Marking
            // the template as an asset makes an ordinary DestroyImmediate refuse it, so the
            // destroy calls in this code pass true.
            go->SetName(o.name);
            go->MarkAsAsset();
            return Ref<Object>(go.get());
        }
        case AssetKind::Texture: {
            Ref<Texture2D> t = MakeRef<Texture2D>(o.name, 0, 0, o.format);
            // Taken before the call, because the pixels are moved away and the error message still
            // needs their size.
            const size_t bytes = o.pixels.size();
            if (!t->SetPixelData(o.width, o.height, o.format, std::move(o.pixels))) {
                // Another load took the budget since the bundle was read.
                error = "texture '" + o.name + "': its " + std::to_string(bytes) + " bytes of pixels would pass the " +
                        std::to_string(Texture2D::PixelBudget()) + " bytes every texture may hold together";
                return nullptr;
            }
            return Ref<Object>(t.get());
        }
        case AssetKind::Shader: {
            Ref<Shader> s = MakeRef<Shader>(o.name, doc.value("renderQueue", 2000));
            if (doc.contains("properties")) {
                for (const auto& p : doc["properties"]) {
                    if (p.is_string()) s->properties.push_back(p.get<std::string>());
                }
            }
            // Puts the shader in the table that Shader::Find searches, so materials built in a
            // later pass can find it by name. The table's own reference is allowed for in
            // UnloadUnusedAssets.
            Shader::Add(s);
            return Ref<Object>(s.get());
        }
        case AssetKind::Material: {
            Ref<Material> m = MakeRef<Material>(o.name);
            // A string names a shader from the global table, possibly from another bundle, and a
            // missing one only warns and leaves the material without a shader. Any other value is
            // a reference to an object of this bundle.
            if (auto it = doc.find("shader"); it != doc.end()) {
                if (it->is_string()) {
                    m->SetShader(Shader::Find(it->get<std::string>()));
                    if (!m->GetShader())
                        Log::Warning("Bundle '" + GetName() + "': material '" + o.name + "' wants the shader '" +
                                     it->get<std::string>() + "', which is not loaded");
                } else {
                    m->SetShader(ref(*it).As<Shader>());
                }
            }
            if (doc.contains("renderQueue")) m->SetRenderQueue(doc["renderQueue"].get<int>());
            if (doc.contains("textures")) {
                for (auto& [k, v] : doc["textures"].items()) m->SetTexture(k, ref(v).As<Texture2D>());
            }
            if (doc.contains("floats")) {
                for (auto& [k, v] : doc["floats"].items()) m->SetFloat(k, v.get<float>());
            }
            if (doc.contains("colors")) {
                for (auto& [k, v] : doc["colors"].items()) m->SetColor(k, ColorOf(v));
            }
            return Ref<Object>(m.get());
        }
        case AssetKind::Font:
            return Ref<Object>(MakeRef<Font>(o.name, std::move(o.bytes)).get());
        case AssetKind::AudioClip:
            return Ref<Object>(MakeRef<AudioClip>(o.name, std::move(o.bytes), o.audio).get());
        case AssetKind::Text:
            return Ref<Object>(MakeRef<TextAsset>(o.name, std::move(o.bytes)).get());
        case AssetKind::AnimationClip: {
            Ref<AnimationClip> c = MakeRef<AnimationClip>(o.name);
            c->length = doc.value("length", 0.0f);
            c->frameRate = doc.value("frameRate", 30.0f);
            c->loop = doc.value("loop", false);
            c->wrapMode = doc.value("wrapMode", 0);
            if (doc.contains("events")) {
                for (const auto& e : doc["events"]) {
                    // The time and function entries must be present with the right types. The
                    // three parameters are optional, and one of the wrong JSON type is ignored,
                    // leaving the default.
                    AnimationEvent ev;
                    ev.time = e["time"].get<float>();
                    ev.functionName = e["function"].get<std::string>();
                    if (e.contains("string") && e["string"].is_string())
                        ev.stringParameter = e["string"].get<std::string>();
                    if (e.contains("float") && e["float"].is_number()) ev.floatParameter = e["float"].get<float>();
                    if (e.contains("int") && e["int"].is_number_integer()) ev.intParameter = e["int"].get<int>();
                    c->events.push_back(std::move(ev));
                }
                // The sort is stable, so events at the same time keep their document order: a at
                // 0.5, b at 0.2 and c at 0.5 become b, a, c.
                std::stable_sort(c->events.begin(), c->events.end(),
                                 [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            }
            return Ref<Object>(c.get());
        }
        case AssetKind::Mesh: {
            Ref<Asset> m = o.mesh->Clone();
            return Ref<Object>(m.get());
        }
        case AssetKind::Data: {
            Ref<DataAsset> d =
                MakeRef<DataAsset>(o.name, doc.value("type", std::string()), doc.value("fields", json::object()));
            // The asset keeps all its fields as JSON, and a field that is itself a reference is
            // also set as an object. References nested deeper in a field stay JSON only.
            if (doc.contains("fields")) {
                for (auto& [k, v] : doc["fields"].items()) {
                    if (BundleRefs::IsRef(v)) d->SetReference(k, ref(v));
                }
            }
            return Ref<Object>(d.get());
        }
    }
    error = "unknown kind";
    return nullptr;
}

// Pairs the template's document with the tree built from it: objects that
// carry an id, and the component of each field that holds a reference.
bool AssetBundle::MapTemplate(const json& node, GameObject* go, int depth, const std::string& templ,
                              std::string& error) {
    // The last entry of m_localObjects belongs to the template being built, since Build appends
    // one before each. Ids are therefore local to their template, and two templates may use the
    // same ones.
    if (auto id = node.find("id"); id != node.end() && id->is_number_integer())
        m_localObjects[m_localObjects.size() - 1][id->get<int>()] = go;
    const auto& all = go->GetAllComponents();
    size_t next = 0;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const std::string type = c["type"].get<std::string>();
            Component* comp = nullptr;
            if (type == "Transform") {
                comp = go->GetTransform();
            } else {
                // The cursor only moves forward, so repeated types pair up in order and components
                // the document does not list are passed over. For a document with Button, Image,
                // Image and a built list of Transform, Button, Image, Image, the matches are
                // entries 1, 2 and 3. A type that is not found leaves comp null and the cursor at
                // the end.
                while (next < all.size() && (!all[next].raw() || all[next].raw() == go->GetTransform() ||
                                             all[next].raw()->GetTypeName() != type))
                    ++next;
                if (next < all.size()) comp = all[next++].raw();
            }
            auto f = c.find("fields");
            if (f == c.end() || !f->is_object()) continue;
            for (auto it = f->begin(); it != f->end(); ++it) {
                if (!BundleRefs::HoldsRef(it.value())) continue;
                const std::string where =
                    "template '" + templ + "': field '" + it.key() + "' of " + type + " on '" + go->GetName() + "'";
                // A missing component is an error only here, where a reference has to be set on
                // it.
                if (!comp) {
                    error = where + " has no component to set";
                    return false;
                }
                // Stores a pointer into the parsed document, so the bundle data must stay alive
                // and unchanged until ApplyRefFields has run. The last value is the index of this
                // template's id map.
                m_refFields.push_back({Ref<Component>(comp), it.key(), &it.value(), where, m_localObjects.size() - 1});
            }
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
        // Counts only the entries that are objects, so the child index keeps step with the built
        // tree when other values are skipped.
        int i = 0;
        for (const auto& k : *kids) {
            if (!k.is_object()) continue;
            Transform* child = go->GetTransform()->GetChild(i++);
            if (!child || !child->GetGameObject()) {
                error = "template '" + templ + "': the object tree could not be built whole";
                return false;
            }
            if (!MapTemplate(k, child->GetGameObject(), depth + 1, templ, error)) return false;
        }
    }
    return true;
}

// Sets the fields that StripRefFields left out, now that every object exists. The first field that
// cannot be set ends the work, and Build then destroys the whole bundle.
bool AssetBundle::ApplyRefFields(const BundleData& data, std::string& error) {
    BundleRefs::Scope::Objects bundle;
    for (const auto& [id, index] : data.indexById) bundle[id] = m_objects[index].raw();
    for (const RefField& f : m_refFields) {
        // Makes the ids of the bundle and of this field's template known while setField reads the
        // value, so it must live through that call. It also carries the reason when a lookup
        // fails.
        BundleRefs::Scope scope(bundle, m_localObjects[f.templ]);
        const ComponentType* t = f.comp->GetComponentType();
        bool ok = false;
        if (t && t->setField) {
            try {
                ok = t->setField(*f.comp, f.field, *f.value);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            error = f.where + (scope.Error().empty() ? " does not take a reference" : " " + scope.Error());
            return false;
        }
    }
    return true;
}

// Fills the bundle from the parsed data, which is partly moved out on the way. Scenes are checked
// before the first object is made, so an unknown type there leaves nothing to undo.
bool AssetBundle::Build(BundleData& data, std::string& error) {
    BundleRefs::Building building;
    m_kind = data.kind;
    m_sceneNames = data.sceneNames;
    for (const auto& [name, doc] : data.scenes) {
        std::string missing;
        const json& objs = doc["objects"];
        for (const auto& o : objs) {
            if (!CheckComponentTypes(o, 0, missing)) {
                error = "scene '" + name + "' names the unknown component type '" + missing + "'";
                return false;
            }
        }
    }
    // Moved only after the check above has read the documents. The transparent comparator lets
    // FindSceneDocument search by string_view without making a string.
    m_scenes = std::make_shared<const std::map<std::string, json, std::less<>>>(std::move(data.scenes));
    m_objects.resize(data.objects.size());
    // Materials refer to shaders and textures, so those come first; template
    // fields may refer to anything, so templates come last and their
    // reference fields are set when every object exists.
    // Data assets may name meshes and materials, so they follow those.
    auto rank = [](AssetKind k) {
        return k == AssetKind::Template ? 3 : k == AssetKind::Data ? 2 : k == AssetKind::Material ? 1 : 0;
    };
    // Walks the whole list but builds only the kinds of one rank, each into its own slot, so the
    // positions in indexById stay valid. For a template, a texture and a material in that order,
    // pass 0 fills slot 1, pass 1 slot 2 and pass 3 slot 0.
    auto pass = [&](int which) {
        for (size_t i = 0; i < data.objects.size(); ++i) {
            BundleObjectData& o = data.objects[i];
            if (rank(o.kind) != which) continue;
            // The id map must exist before BuildObject runs, because MapTemplate writes into the
            // last one.
            if (o.kind == AssetKind::Template) m_localObjects.emplace_back();
            m_objects[i] = BuildObject(o, data, error);
            if (!m_objects[i]) return false;
        }
        return true;
    };
    // Each step runs only if the one before it succeeded, so error keeps the first reason.
    const bool built = pass(0) && pass(1) && pass(2) && pass(3) && ApplyRefFields(data, error);
    // Cleared on success and failure alike: the entries point into documents that belong to the
    // caller, and their handles would go on holding components.
    m_refFields.clear();
    m_localObjects.clear();
    if (!built) {
        for (auto& o : m_objects) {
            if (o) GameObject::DestroyImmediate(o.get(), true);
        }
        m_objects.clear();
        return false;
    }
    // A main id of 0 means the bundle has no main object; any other id must be in the table, as
    // at() throws otherwise.
    if (data.mainId) m_main = m_objects[data.indexById.at(data.mainId)];
    return true;
}

namespace {
std::atomic<uint64_t> g_buildCount{0};
}  // namespace

// Counts builds started, so a bundle refused by Build is included while one refused for its name
// is not. Relaxed order is enough because no other data depends on the count.
uint64_t AssetBundle::BuildCount() { return g_buildCount.load(std::memory_order_relaxed); }

// Takes over the parsed data and returns null for null data, a name already loaded or a failed
// build. The source serves only the messages.
Ref<AssetBundle> AssetBundle::FromData(std::unique_ptr<BundleData> data, const std::string& source) {
    if (!data) return nullptr;
    EnsureResetListener();
    // A bundle is known by the name in its manifest, so two files that carry
    // one name collide: say which two, or the caller only sees a failure.
    if (Ref<AssetBundle> loaded = FindLoaded(data->name)) {
        Log::Error(
            "The bundle '" + data->name + "' (" + source +
            ") can't be loaded because another bundle with the same name is already loaded (" + loaded->m_source + ")" +
            (loaded->m_source == source ? std::string() : ": both files carry the manifest name '" + data->name + "'"));
        return nullptr;
    }
    Ref<AssetBundle> b(new AssetBundle(data->name));
    b->m_source = source;
    std::string error;
    g_buildCount.fetch_add(1, std::memory_order_relaxed);
    if (!b->Build(*data, error)) {
        Log::Error("The bundle '" + data->name + "' (" + source + ") is refused: " + error);
        return nullptr;
    }
    // Listed only once complete, so FindLoaded and FindSceneDocument never meet a half-built
    // bundle.
    S().loaded.push_back(b);
    return b;
}

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::string error;
    // The resolved file is what gets read, but the caller's path is kept as the source. The error
    // below shows both when they differ.
    const std::string file = Application::ResolvePackagePath(path);
    auto data = BundleReader::ParseFile(file, error);
    if (!data) {
        const std::string where = file == path ? "'" + path + "'" : "'" + path + "' ('" + file + "')";
        Log::Error("The bundle file " + where + " is refused: " + error);
        return nullptr;
    }
    return FromData(std::move(data), path);
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(const void* bytes, size_t size) {
    std::string error;
    auto data = BundleReader::ParseMemory(bytes, size, error);
    if (!data) {
        Log::Error("The bundle in memory (" + std::to_string(size) + " bytes) is refused: " + error);
        return nullptr;
    }
    return FromData(std::move(data), "memory");
}

// Returns the bundle's own object, not a copy, so repeated calls give the same one. The name is
// compared exactly with the object's current name, and the first match in bundle order wins;
// destroyed objects are skipped.
Ref<Object> AssetBundle::LoadAsset(std::string_view name) const {
    if (IsDestroyed()) return nullptr;
    for (const auto& o : m_objects) {
        if (o && o->GetName() == name) return o;
    }
    return nullptr;
}

std::vector<Ref<Object>> AssetBundle::LoadAllAssets() const {
    std::vector<Ref<Object>> out;
    if (IsDestroyed()) return out;
    for (const auto& o : m_objects) {
        if (o) out.push_back(o);
    }
    return out;
}

// Needs no check for a destroyed bundle, because Unload empties m_objects.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& o : m_objects) {
        if (o) out.push_back(o->GetName());
    }
    return out;
}

// With true the objects are destroyed for everyone who still holds them; with false they live on
// in the kept list until UnloadUnusedAssets finds them unused. A second call does nothing.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (IsDestroyed()) return;
    // The list may hold the last reference to this bundle, so without this one the erase below
    // could delete the object while it is still running.
    Ref<AssetBundle> keep(this);
    std::erase_if(S().loaded, [this](const Ref<AssetBundle>& b) { return b.raw() == this; });
    if (unloadAllLoadedObjects) {
        for (auto& o : m_objects) {
            if (o) GameObject::DestroyImmediate(o.get(), true);
        }
    } else {
        for (auto& o : m_objects) {
            if (o) S().kept.push_back(o);
        }
    }
    m_objects.clear();
    m_main.reset();
    m_scenes.reset();
    // From here on every handle to the bundle reads as none, and the load functions return
    // nothing.
    MarkDestroyed();
}

std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return S().loaded; }

Ref<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
    for (const auto& b : S().loaded) {
        if (b && b->GetName() == name) return b;
    }
    return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Works on a copy, since each Unload erases its bundle from the shared list.
    std::vector<Ref<AssetBundle>> all = S().loaded;
    for (auto& b : all) {
        if (b) b->Unload(unloadAllObjects);
    }
}

// Copies the document of the first loaded bundle that has the scene; when none has it, out is left
// as it was.
bool AssetBundle::FindSceneDocument(std::string_view sceneName, json& out) {
    for (const auto& b : S().loaded) {
        if (!b || !b->m_scenes) continue;
        auto it = b->m_scenes->find(sceneName);
        if (it != b->m_scenes->end()) {
            out = it->second;
            return true;
        }
    }
    return false;
}

bool AssetBundle::ClearDownloadCache() { return BundleCache::Clear(); }

// Releases kept objects that only this code still refers to and returns how many. For a texture
// held only by the list and a kept material after it, the first round finds the texture at 2
// references and releases the material at 1, the second releases the texture, and the third finds
// nothing, giving 2.
size_t AssetBundle::UnloadUnusedAssets() {
    auto& kept = S().kept;
    size_t released = 0;
    // A released material lets go of its textures: repeat until stable.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& o : kept) {
            // get() gives null for an object destroyed elsewhere while raw() still points to it.
            // Such an entry is dropped without being counted.
            if (!o.get()) {
                o.reset();
                continue;
            }
            // The kept list holds one reference; the shader table one more.
            auto* shader = dynamic_cast<Shader*>(o.raw());
            const uint32_t unused = (shader && Shader::IsFindable(shader)) ? 2 : 1;
            if (o.raw()->RefCount() == unused) {
                GameObject::DestroyImmediate(o.get(), true);
                o.reset();
                ++released;
                changed = true;
            }
        }
        // Empty slots are removed after the round, because erasing inside the loop would
        // invalidate its iterators.
        std::erase_if(kept, [](const Ref<Object>& o) { return !o.raw(); });
    }
    return released;
}

}  // namespace engine
