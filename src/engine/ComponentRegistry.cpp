/*
 * Keeps one process-wide table of component types, found by C++ type or by name, and sets
 * component fields from JSON through it. Entry makes a type's record on first use; registering
 * then fills in its fields, names it and connects setField. SetFields goes from a component to its
 * record, where each declared field's own loader accepts or refuses the value.
 */
#include "engine/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct Table {
    // node-based so references handed out stay valid
    std::map<std::type_index, std::unique_ptr<ComponentType>> byType;
    // Points at records that byType owns; std::less<> lets Find search with a string_view without
    // building a string.
    std::map<std::string, ComponentType*, std::less<>> byName;
};
Table& T() {
    static Table t;
    return t;
}
}  // namespace

ComponentType& ComponentRegistry::Entry(const std::type_info& type, Component* (*create)(), uint32_t unusedHooks,
                                        uint32_t quietHooks) {
    auto& slot = T().byType[std::type_index(type)];
    // Only the first call for a type stores create and the hook masks; later calls return the same
    // record.
    if (!slot)
        slot.reset(new ComponentType{{}, std::type_index(type), create, unusedHooks, quietHooks, {}, std::nullopt, {}});
    return *slot;
}

void ComponentRegistry::Name(ComponentType& t, std::string name) {
    auto& byName = T().byName;
    // A type has one name at a time, so renaming drops the old key.
    if (!t.name.empty() && t.name != name) byName.erase(t.name);
    auto it = byName.find(name);
    if (it != byName.end() && it->second != &t) {
        Log::Warning("Component type name '" + name + "' registered again for another type; the new type wins");
        // The losing type keeps its record. Clearing its name also stops a later rename of it from
        // erasing the key that now belongs to t.
        it->second->name.clear();
    }
    t.name = name;
    byName[std::move(name)] = &t;
}

void ComponentRegistry::ConnectFields(ComponentType& t) {
    if (t.fields.empty()) {
        t.setField = nullptr;
        return;
    }
    // Capturing t by reference holds because records are never removed from byType.
    t.setField = [&t](Component& c, const std::string& field, const nlohmann::json& v) {
        const FieldInfo* f = t.FindField(field);
        return f && f->load(c, v);
    };
}

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

void ComponentType::CopyFields(Component& to, const Component& from) const {
    for (const FieldInfo& f : fields)
        if (f.copy) f.copy(to, from);
}

void ComponentType::RemapFields(Component& c, const ReferenceMap& map) const {
    for (const FieldInfo& f : fields)
        if (f.remap) f.remap(c, map);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& byName = T().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [n, t] : T().byName) out.push_back(n);
    return out;
}

int ComponentRegistry::SetFields(Component& c, const nlohmann::json& fields, std::string_view context) {
    if (!fields.is_object()) return 0;
    const ComponentType* t = c.GetComponentType();
    int set = 0;
    auto warn = [&](const std::string& key) {
        Log::Warning("Field '" + key + "' of " + (t && !t->name.empty() ? t->name : std::string("component")) +
                     " not set" + (context.empty() ? std::string() : " in " + std::string(context)));
    };
    auto apply = [&](const std::string& key, const nlohmann::json& value) {
        bool ok = false;
        if (t && t->setField) {
            try {
                ok = t->setField(c, key, value);
            } catch (const std::exception&) {
                ok = false;  // a value of the wrong JSON type
            }
        }
        if (ok)
            ++set;
        else
            warn(key);
    };
    // With no declared order, keys go in the JSON object's own order; without a setField each one
    // ends in a warning.
    if (!t || t->fields.empty()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) apply(it.key(), it.value());
        return set;
    }
    // In the order the type declares its fields (a size before the pivot that
    // depends on it), whatever order the document lists them in.
    for (const FieldInfo& f : t->fields) {
        // For fields a, b, a the third lookup finds the first a, so that key is applied and
        // counted once.
        if (t->FindField(f.name) != &f) continue;  // a name declared again: the first one serves
        if (auto it = fields.find(f.name); it != fields.end()) apply(f.name, *it);
    }
    // The pass above never visits undeclared keys. With size and pivot declared and valid, an
    // extra key foo gives one warning and a result of 2.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!t->FindField(it.key())) warn(it.key());
    return set;
}

}  // namespace engine
