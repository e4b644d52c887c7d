#pragma once
// Helpers over scene objects: children by path, name or index (also as a
// component of a kind), destruction, layers, paths and copies. A missing
// (or destroyed) root gives none.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/GameObject.h"

class UtilGameObject {
public:
    using GameObject = engine::GameObject;
    using Transform = engine::Transform;
    template <typename T>
    using Ref = engine::Ref<T>;

    // name is one name or names joined by "/", looked up below root.
    static Ref<GameObject> GetChild(GameObject* root, std::string_view name);
    // Throws std::out_of_range for an index outside the children.
    static Ref<GameObject> GetChild(GameObject* root, int32_t index);
    // GetChild first, then each child's subtree in order, depth first.
    static Ref<GameObject> FindChild(GameObject* root, std::string_view name);
    static Transform* FindChild(Transform* transform, std::string_view path);

    template <typename T>
    static Ref<T> GetChild(GameObject* root, std::string_view name) {
        return ComponentOf<T>(GetChild(root, name));
    }
    template <typename T>
    static Ref<T> GetChild(GameObject* root, int32_t index) {
        return ComponentOf<T>(GetChild(root, index));
    }
    template <typename T>
    static Ref<T> FindChild(GameObject* root, std::string_view name) {
        return ComponentOf<T>(FindChild(root, name));
    }
    template <typename T>
    static void RemoveComponent(GameObject* object) {
        if (object && !object->IsDestroyed()) DestroySelf(object->GetComponent<T>().get());
    }

    // At the end of the current frame, or after delay seconds.
    static void DestroySelf(engine::Object* obj);
    static void DestroySelf(engine::Object* obj, float delay);
    static void DestroyImmediateSelf(engine::Object* obj);
    static void ChangeLayerRecursively(Transform* root, int32_t layer);
    // Names from the top down joined by "/"; without isIncludeRoot the
    // top-most ancestor is left out. An object without parent: its name.
    static std::string GetFullPath(Transform* self, bool isIncludeRoot);
    // A clone named like self under self's parent with self's local values.
    static Ref<GameObject> CopySelf(GameObject* self);

private:
    template <typename T>
    static Ref<T> ComponentOf(const Ref<GameObject>& go) {
        return go ? go->GetComponent<T>() : Ref<T>();
    }
};
