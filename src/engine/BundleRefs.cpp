/*
 * Recognises references inside JSON documents and resolves them to objects. Lookup passes a named
 * reference to BundleAssetServices and looks an id up in the current Scope, so a Scope must be
 * alive while ids are resolved. The globals below are shared by every call and have no lock, so
 * scopes and lookups belong on one thread. Under a Scope, the first failure is kept in its m_error
 * and later ones do not overwrite it.
 */
#include "engine/BundleRefs.h"

#include <nlohmann/json.hpp>

#include "engine/BundleAssetServices.h"
#include "engine/Log.h"

namespace engine {

namespace {
BundleRefs::Scope* g_scope = nullptr;
// A depth rather than a flag, so nested Building objects keep named references refused until the
// last one ends.
int g_building = 0;
}  // namespace

bool BundleRefs::IsRef(const nlohmann::json& v) {
    // Exactly one key is required: {"ref": 7} passes, while {"ref": 7, "x": 1} and {"ref": "7"} do
    // not.
    if (!v.is_object() || v.size() != 1) return false;
    auto it = v.find("ref");
    return it != v.end() && it->is_number_integer();
}

bool BundleRefs::IsNamedRef(const nlohmann::json& v) {
    if (!v.is_object() || v.empty() || v.size() > 2) return false;
    auto b = v.find("bundle");
    if (b == v.end() || !b->is_string() || b->get_ref<const std::string&>().empty()) return false;
    // With two keys the other must be a string "asset"; an empty one passes and reaches the
    // service just like a missing one.
    if (v.size() == 1) return true;
    auto a = v.find("asset");
    return a != v.end() && a->is_string();
}

// Searches depth first for id references only, so {"a": [{"ref": 3}]} gives true and a named
// reference does not.
bool BundleRefs::HoldsRef(const nlohmann::json& v) {
    if (IsRef(v)) return true;
    if (v.is_array() || v.is_object()) {
        for (const auto& item : v) {
            if (HoldsRef(item)) return true;
        }
    }
    return false;
}

BundleRefs::Scope::Scope(const Objects& bundle, const Objects& local) : m_bundle(bundle), m_local(local) {
    g_scope = this;
}

BundleRefs::Scope::~Scope() {
    // A scope that was replaced in the meantime must not clear the newer one.
    if (g_scope == this) g_scope = nullptr;
}

std::string BundleRefs::KindOf(const Object* o) {
    if (auto* a = dynamic_cast<const Asset*>(o)) return AssetKindName(a->GetKind());
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->GetParentObject() ? "GameObject" : "Template";
    return "object";
}

Object* BundleRefs::Lookup(const nlohmann::json& v, const char* wanted) {
    if (IsNamedRef(v)) return LookupNamed(v, wanted);
    if (!IsRef(v)) return nullptr;
    const int64_t id = v["ref"].get<int64_t>();
    if (!g_scope) return nullptr;
    auto find = [&](const Scope::Objects& m) -> Object* {
        // Checked while still 64 bits wide: 4294967297 would otherwise narrow to 1 and find the
        // wrong object.
        if (id <= 0 || id > INT32_MAX) return nullptr;
        auto it = m.find(int(id));
        return it == m.end() ? nullptr : it->second;
    };
    // Local objects come first, so they hide a bundle object with the same id.
    Object* o = find(g_scope->m_local);
    if (!o) o = find(g_scope->m_bundle);
    // The reader lets no dangling id through; this is the last guard.
    if (!o && g_scope->m_error.empty())
        g_scope->m_error = "refers to id " + std::to_string(id) + ", which the bundle does not hold (a " +
                           std::string(wanted) + " was wanted)";
    return o;
}

Object* BundleRefs::LookupNamed(const nlohmann::json& v, const char* wanted) {
    const std::string bundle = v["bundle"].get<std::string>();
    const std::string asset = v.value("asset", std::string());
    const std::string what = "'" + bundle + "'" + (asset.empty() ? std::string() : " asset '" + asset + "'");
    // A bundle refers to its own objects by id; it is not a way to load others.
    if (g_scope || g_building > 0) {
        // With only a Building active there is no scope to hold a message, so the caller just gets
        // null.
        if (g_scope && g_scope->m_error.empty())
            g_scope->m_error = "names the bundle " + what + "; a bundle refers to its own objects by id";
        return nullptr;
    }
    BundleAssetServices* services = BundleAssetServices::Find();
    if (!services) return nullptr;
    // The loader's pools or the bundle's kept objects hold what it finds, so
    // the pointer outlives this handle until the setter takes its own.
    Ref<Object> found = services->FindBundleAsset(bundle, asset);
    (void)wanted;
    return found ? found.get() : nullptr;
}

BundleRefs::Building::Building() { ++g_building; }
BundleRefs::Building::~Building() { --g_building; }

// Needs a non-null object, since its name is read. A named reference is logged at once because it
// resolves only outside a Scope.
void BundleRefs::WrongKind(const nlohmann::json& v, const Object* got, const char* wanted) {
    if (IsNamedRef(v)) {
        Log::Error("The reference to the bundle '" + v["bundle"].get<std::string>() + "' finds " + KindOf(got) + " '" +
                   got->GetName() + "', not a " + wanted);
        return;
    }
    if (!g_scope || !g_scope->m_error.empty()) return;
    g_scope->m_error = "refers to id " + std::to_string(v["ref"].get<int64_t>()) + ", " + KindOf(got) + " '" +
                       got->GetName() + "', not a " + wanted;
}

}  // namespace engine
