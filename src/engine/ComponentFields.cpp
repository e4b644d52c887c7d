/*
 * Decides how a saved component reference is written: by relative path inside the owner's
 * transform tree, by name and kind outside it. Two objects share a tree when their transforms have
 * the same root.
 */
#include "engine/ComponentFields.h"

#include <algorithm>
#include <vector>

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
    // Without the null test, an owner without an object and a target without one would compare
    // equal.
    return root && root == RootOf(ObjectOf(target));
}

json SaveReference(const Component& owner, const Object* target) {
    if (!target || target->IsDestroyed()) return nullptr;
    if (InOwnTree(owner, target)) {
        // Relative to the owner's object ("../a/b"), so a reference reads the
        // same in a template and in its copy wherever the copy is placed.
        std::vector<const Transform*> up;
        for (const Transform* t = owner.GetGameObject()->GetTransform(); t; t = t->GetParent()) up.push_back(t);
        std::string down;
        const Transform* t = ObjectOf(target)->GetTransform();
        // Climbs from the target to the first transform that is also above the owner, or is the
        // owner's own, collecting names on the way.
        for (; t && std::find(up.begin(), up.end(), t) == up.end(); t = t->GetParent())
            down = t->GetGameObject()->GetName() + (down.empty() ? "" : "/" + down);
        std::string path;
        // One "../" for each step from the owner up to that shared transform. With the owner at
        // Root/A/B and the target at Root/C/D, down is "C/D" and the path "../../C/D"; a target on
        // the owner's own object gives an empty path.
        for (auto it = up.begin(); it != up.end() && *it != t; ++it) path += "../";
        path += down;
        json r = {{"path", path}};
        if (!dynamic_cast<const GameObject*>(target)) r["kind"] = BundleRefs::KindOf(target);
        return r;
    }
    return {{"object", target->GetName()}, {"kind", BundleRefs::KindOf(target)}};
}

}  // namespace engine::field_detail
