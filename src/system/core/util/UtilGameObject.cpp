/*
 * Finds, destroys, names and copies scene objects and sets their layers by walking their
 * transforms. Each public function here first tests its object with Missing, so a null or
 * destroyed one gives an empty result or no effect instead of being used. The name lookup of
 * GetChild is the step that FindChild repeats down the tree.
 */
#include "system/core/util/UtilGameObject.h"

#include <stdexcept>
#include <vector>

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

bool Missing(const engine::Object* o) { return o == nullptr || o->IsDestroyed(); }

}  // namespace

Ref<GameObject> UtilGameObject::GetChild(GameObject* root, std::string_view name) {
    if (Missing(root)) return nullptr;
    Transform* t = root->GetTransform()->Find(name);
    return t ? Ref<GameObject>(t->GetGameObject()) : nullptr;
}

Ref<GameObject> UtilGameObject::GetChild(GameObject* root, int32_t index) {
    if (Missing(root)) return nullptr;
    Transform* t = root->GetTransform();
    // With three children, 0 to 2 pass while -1 and 3 throw. A missing root has already returned
    // none instead of throwing.
    if (index < 0 || index >= t->GetChildCount())
        throw std::out_of_range("GetChild: index " + std::to_string(index) + " is outside the " +
                                std::to_string(t->GetChildCount()) + " children of " + root->GetName());
    return Ref<GameObject>(t->GetChild(index)->GetGameObject());
}

Ref<GameObject> UtilGameObject::FindChild(GameObject* root, std::string_view name) {
    if (Missing(root)) return nullptr;
    // A match directly below root wins over a deeper one in an earlier branch.
    if (Ref<GameObject> direct = GetChild(root, name)) return direct;
    Transform* t = root->GetTransform();
    for (int i = 0; i < t->GetChildCount(); ++i) {
        // The whole name is tried again at each level, so a path such as a/b may start at any
        // depth below root.
        if (Ref<GameObject> found = FindChild(t->GetChild(i)->GetGameObject(), name)) return found;
    }
    return nullptr;
}

Transform* UtilGameObject::FindChild(Transform* transform, std::string_view path) {
    return Missing(transform) ? nullptr : transform->Find(path);
}

void UtilGameObject::DestroySelf(engine::Object* obj) {
    if (!Missing(obj)) GameObject::Destroy(obj);
}

void UtilGameObject::DestroySelf(engine::Object* obj, float delay) {
    if (!Missing(obj)) GameObject::Destroy(obj, delay);
}

void UtilGameObject::DestroyImmediateSelf(engine::Object* obj) {
    if (!Missing(obj)) GameObject::DestroyImmediate(obj);
}

void UtilGameObject::ChangeLayerRecursively(Transform* root, int32_t layer) {
    if (Missing(root)) return;
    root->GetGameObject()->SetLayer(layer);
    for (int i = 0; i < root->GetChildCount(); ++i) ChangeLayerRecursively(root->GetChild(i), layer);
}

std::string UtilGameObject::GetFullPath(Transform* self, bool isIncludeRoot) {
    if (Missing(self)) return {};
    std::vector<const Transform*> chain;  // self up to the top-most ancestor
    for (const Transform* t = self; t; t = t->GetParent()) chain.push_back(t);
    // An object without a parent keeps its name even when isIncludeRoot is false; the pop below
    // would leave its path empty.
    if (chain.size() == 1) return self->GetGameObject()->GetName();
    // The chain runs upwards from self, so its last entry is the top-most ancestor. For c under b
    // under a, the result is b/c without that entry and a/b/c with it.
    if (!isIncludeRoot) chain.pop_back();
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->GetGameObject()->GetName();
    }
    return path;
}

Ref<GameObject> UtilGameObject::CopySelf(GameObject* self) {
    if (Missing(self)) return nullptr;
    Transform* source = self->GetTransform();
    Ref<GameObject> copy = GameObject::Instantiate(self, source->GetParent());
    if (!copy) return nullptr;
    copy->SetName(self->GetName());
    Transform* t = copy->GetTransform();
    // These values are relative to the parent, which both objects share, so equal local values
    // place the copy exactly over the source.
    t->SetLocalPosition(source->GetLocalPosition());
    t->SetLocalEulerAngles(source->GetLocalEulerAngles());
    t->SetLocalScale(source->GetLocalScale());
    return copy;
}
