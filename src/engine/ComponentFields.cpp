#include "engine/ComponentFields.h"

#include "engine/Component.h"

namespace engine::field_detail {

namespace {
const GameObject* ObjectOf(const Object* o) {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<const Component*>(o)) return c->GetGameObject();
    return nullptr;
}

Transform* RootOf(const GameObject* go) { return go ? go->GetTransform()->GetRoot() : nullptr; }
}  // namespace

bool InOwnTree(const Component& owner, const Object* target) {
    Transform* root = RootOf(owner.GetGameObject());
    return root && root == RootOf(ObjectOf(target));
}

json SaveReference(const Component& owner, const Object* target) {
    if (!target || target->IsDestroyed()) return nullptr;
    if (InOwnTree(owner, target)) {
        std::string path;
        for (const Transform* t = ObjectOf(target)->GetTransform(); t && t->GetParent(); t = t->GetParent())
            path = t->GetGameObject()->GetName() + (path.empty() ? "" : "/" + path);
        json r = {{"path", path}};
        if (!dynamic_cast<const GameObject*>(target)) r["kind"] = BundleRefs::KindOf(target);
        return r;
    }
    return {{"object", target->GetName()}, {"kind", BundleRefs::KindOf(target)}};
}

}  // namespace engine::field_detail
