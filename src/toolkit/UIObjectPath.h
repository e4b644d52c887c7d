#pragma once
// Objects named in templates by a path from the naming object: "a/b" below
// it, each leading "../" one level up ("../panel" is a sibling). Helpers
// keep such a path and look the object up when they start, since a
// template's fields are set before its children exist.

#include <string_view>

#include "engine/GameObject.h"

namespace toolkit {

// The object at the path, or null (also for an empty path).
inline engine::GameObject* FindByPath(engine::GameObject* from, std::string_view path) {
    if (!from || path.empty()) return nullptr;
    engine::Transform* t = from->GetTransform();
    while (path.substr(0, 3) == "../" || path == "..") {
        t = t ? t->GetParent() : nullptr;
        path.remove_prefix(path.size() >= 3 ? 3 : 2);
    }
    if (!t) return nullptr;
    if (path.empty()) return t->GetGameObject();
    engine::Transform* found = t->Find(path);
    return found ? found->GetGameObject() : nullptr;
}

}  // namespace toolkit
