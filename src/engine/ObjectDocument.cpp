/*
 * Turns parsed JSON into trees of game objects. Build recurses over one object entry and its
 * children, making template objects so that fields are filled in before anything wakes.
 * BuildTemplate hands that tree back as it is, Instantiate links it to a parent and lets it enter
 * the scene, and InstantiateAll builds a whole list before waking any of it. A bad property is
 * logged and left unset while the rest of the object is still read; an entry that is no JSON
 * object, or lies too deep, gives null.
 */
#include "engine/ObjectDocument.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/JsonFields.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

namespace engine {

using nlohmann::json;

namespace {

void Warn(std::string_view context, const std::string& what) { Log::Warning(what + " in " + std::string(context)); }

// Reads one entry at the given depth (0 for a root) and calls itself for the children. Null drops
// just that subtree: the caller's loop leaves the child out and goes on with its siblings.
Ref<GameObject> Build(const json& obj, std::string_view context, int depth) {
    if (!obj.is_object()) {
        Log::Error("Object document entry is not a JSON object in " + std::string(context));
        return nullptr;
    }
    // Bounds the recursion, and with it the stack a document can use. Depth 64 still passes and 65
    // is refused, so a tree may have 65 levels counting its root.
    if (depth > ObjectDocument::kMaxDepth) {
        Log::Error("Object document nested deeper than " + std::to_string(ObjectDocument::kMaxDepth) + " in " +
                   std::string(context));
        return nullptr;
    }
    std::string name = "GameObject";
    if (auto it = obj.find("name"); it != obj.end() && !JsonFields::ReadString(*it, name))
        Warn(context, "Object name is not a string");
    Ref<GameObject> go = GameObject::CreateTemplate(name);
    Transform* t = go->GetTransform();

    if (auto it = obj.find("active"); it != obj.end()) {
        bool active = true;
        if (JsonFields::ReadBool(*it, active))
            go->SetActive(active);
        else
            Warn(context, "'active' of '" + name + "' is not a boolean");
    }
    // A string is looked up by name and anything else is read as an integer. A failed read becomes
    // -1, so it ends in the same warning as a number such as 32, and the object keeps the layer it
    // had.
    if (auto it = obj.find("layer"); it != obj.end()) {
        int layer = 0;
        if (it->is_string())
            layer = LayerNames::NameToLayer(it->get<std::string>());
        else if (!JsonFields::ReadInt(*it, layer))
            layer = -1;
        if (layer >= 0 && layer <= 31)
            go->SetLayer(layer);
        else
            Warn(context, "Bad layer of '" + name + "'");
    }
    if (auto it = obj.find("tag"); it != obj.end()) {
        std::string tag;
        if (JsonFields::ReadString(*it, tag))
            go->SetTag(tag);
        else
            Warn(context, "'tag' of '" + name + "' is not a string");
    }
    if (auto it = obj.find("position"); it != obj.end()) {
        Vector3 p;
        if (JsonFields::ReadVector3(*it, p))
            t->SetLocalPosition(p);
        else
            Warn(context, "Bad position of '" + name + "'");
    }
    // "rotation" wins when both keys are present. ReadRotation gets the value alone, not the key
    // it stood under.
    auto rot = obj.find("rotation");
    if (rot == obj.end()) rot = obj.find("euler");
    if (rot != obj.end()) {
        Quaternion q;
        if (JsonFields::ReadRotation(*rot, q))
            t->SetLocalRotation(q);
        else
            Warn(context, "Bad rotation of '" + name + "'");
    }
    // Three components are tried first, then a single number for all axes: 2 gives {2, 2, 2}.
    if (auto it = obj.find("scale"); it != obj.end()) {
        Vector3 s;
        float f;
        if (JsonFields::ReadVector3(*it, s))
            t->SetLocalScale(s);
        else if (JsonFields::ReadFloat(*it, f))
            t->SetLocalScale({f, f, f});
        else
            Warn(context, "Bad scale of '" + name + "'");
    }

    if (auto comps = obj.find("components"); comps != obj.end()) {
        if (!comps->is_array()) {
            Warn(context, "'components' of '" + name + "' is not an array");
        } else {
            for (const auto& c : *comps) {
                std::string type;
                if (!c.is_object() || !c.contains("type") || !JsonFields::ReadString(c["type"], type)) {
                    Log::Error("Component entry without a type on '" + name + "' in " + std::string(context));
                    continue;
                }
                const ComponentType* ct = ComponentRegistry::Find(type);
                // The object already has its Transform, so an entry for that type sets fields on
                // the existing one instead of adding a second. That is why it may lack a create
                // function where other types may not.
                const bool isTransform = ct && ct->type == std::type_index(typeid(Transform));
                if (!ct || (!ct->create && !isTransform)) {
                    Log::Error("Unknown component type '" + type + "' on '" + name + "' in " + std::string(context) +
                               "; skipped");
                    continue;
                }
                Ref<Component> comp = isTransform ? Ref<Component>(t) : go->AddComponent(type);
                if (!comp) continue;
                if (auto f = c.find("fields"); f != c.end())
                    ComponentRegistry::SetFields(*comp, *f, std::string(context) + " ('" + name + "')");
                // Applied after the fields. On a component that cannot be switched, or with a
                // value that is not a boolean, the key is passed over without a log line.
                if (auto en = c.find("enabled"); en != c.end()) {
                    bool enabled = true;
                    auto* b = dynamic_cast<SwitchableComponent*>(comp.get());
                    if (b && JsonFields::ReadBool(*en, enabled)) b->SetEnabled(enabled);
                }
            }
        }
    }

    if (auto kids = obj.find("children"); kids != obj.end()) {
        if (!kids->is_array()) {
            Warn(context, "'children' of '" + name + "' is not an array");
        } else {
            for (const auto& k : *kids) {
                Ref<GameObject> child = Build(k, context, depth + 1);
                if (child) child->GetTransform()->SetParent(t, false);
            }
        }
    }
    return go;
}

}  // namespace

Ref<GameObject> ObjectDocument::BuildTemplate(const json& object, std::string_view context) {
    return Build(object, context, 0);
}

// Null for a malformed document or a destroyed parent; in the second case the finished tree goes
// with its last handle. A null parent puts the object at the root.
Ref<GameObject> ObjectDocument::Instantiate(const json& object, Transform* parent, std::string_view context) {
    Ref<GameObject> go = Build(object, context, 0);
    if (!go) return nullptr;
    if (parent) {
        if (parent->IsDestroyed() || !parent->GetGameObject()) {
            Log::Error("ObjectDocument::Instantiate: the parent is destroyed (" + std::string(context) + ")");
            return nullptr;
        }
        // The link has two ends, the child's parent pointer and the parent's list of children, and
        // both are written here; they must stay in step.
        go->GetTransform()->m_parent = parent;
        go->GetTransform()->Invalidate();
        parent->m_children.push_back(go);
        // Under a template the new tree stays a template too, so it does not enter the scene.
        if (parent->GetGameObject()->IsTemplate()) return go;
    }
    go->EnterScene();
    return go;
}

// A document without "objects" gives an empty list silently, while one of the wrong type is
// logged. Failed entries are left out, so positions in the result need not match those in the
// array.
std::vector<Ref<GameObject>> ObjectDocument::InstantiateAll(const json& doc, std::string_view context) {
    std::vector<Ref<GameObject>> built;
    auto objs = doc.is_object() ? doc.find("objects") : doc.end();
    if (!doc.is_object() || objs == doc.end()) return built;
    if (!objs->is_array()) {
        Log::Error("'objects' is not an array in " + std::string(context));
        return built;
    }
    for (const auto& o : *objs) {
        if (Ref<GameObject> go = Build(o, context, 0)) built.push_back(go);
    }
    // Each pass finishes for all trees before the next starts, so the first object to wake finds
    // the others with their flags already settled.
    for (auto& go : built) {
        go->ClearTemplateFlags();
    }
    for (auto& go : built) go->SetActiveFlagsTree();
    for (auto& go : built) {
        // Waking an earlier tree may have destroyed this one. Its handle stays in the returned
        // list but compares equal to null.
        if (go.get()) go->WakeTree();
    }
    return built;
}

}  // namespace engine
