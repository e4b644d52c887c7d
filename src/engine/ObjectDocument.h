#pragma once
// Object documents (JSON): one object is
//   { "name": "Main Camera", "active": true, "layer": 0 | "UI", "tag": "MainCamera",
//     "position": [x,y,z], "rotation": [x,y,z,w] | "euler": [x,y,z], "scale": [x,y,z] | s,
//     "components": [ { "type": "Camera", "enabled": true, "fields": { "depth": 1 } } ],
//     "children": [ ...objects... ] }
// and a scene is { "name": "Main", "objects": [ ...objects... ] }.
// Unknown component types are logged as errors and skipped; fields a type
// cannot set are logged as warnings. Scenes, UI views and bundle templates
// all load through here.

#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/GameObject.h"

namespace engine {

class ObjectDocument {
public:
    static constexpr int kMaxDepth = 64;

    // Builds one object tree outside the scene (a template); null with an
    // error for a malformed document. `context` names the source in logs.
    static Ref<GameObject> BuildTemplate(const nlohmann::json& object, std::string_view context);
    // Builds the tree, puts it under parent (or at the root) and wakes it.
    static Ref<GameObject> Instantiate(const nlohmann::json& object, Transform* parent, std::string_view context);
    // Builds every object of doc["objects"] first, then wakes them all, so
    // every object exists before the first Awake.
    static std::vector<Ref<GameObject>> InstantiateAll(const nlohmann::json& doc, std::string_view context);

    // While a bundle builds its templates, a component field may name another
    // object of the bundle as {"ref": id}; field setters resolve it here.
    // None outside such a build, for an unknown id, or for any other value.
    static Ref<Object> ResolveReference(const nlohmann::json& value);
    // Installs a resolver for the scope's lifetime (scopes nest).
    class ReferenceScope {
    public:
        explicit ReferenceScope(std::function<Ref<Object>(int id)> resolve);
        ~ReferenceScope();
        ReferenceScope(const ReferenceScope&) = delete;
        ReferenceScope& operator=(const ReferenceScope&) = delete;

    private:
        friend class ObjectDocument;
        std::function<Ref<Object>(int)> m_resolve;
        ReferenceScope* m_outer;
    };
};

}  // namespace engine
