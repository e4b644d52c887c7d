#pragma once
// Base of the asset kinds (textures, shaders, materials, fonts, clips, text,
// meshes, data assets). An asset is an engine object like any other: a
// destroyed asset reads as none through every handle. Assets are shared by
// whatever uses them, so destroying one at once is refused unless the caller
// says so (GameObject::DestroyImmediate(obj, true)).
//
// Every kind can be copied (Clone keeps the name); the loader hands out
// copies of main assets.

#include <string>

#include "engine/Object.h"

namespace engine {

enum class AssetKind { Template, Texture, Shader, Material, Font, AudioClip, AnimationClip, Text, Mesh, Data };

// "Template", "Texture", ... as written in bundle documents.
const char* AssetKindName(AssetKind kind);
bool AssetKindFromName(const std::string& name, AssetKind& out);

class Asset : public Object {
public:
    explicit Asset(std::string name) : Object(std::move(name)) { MarkAsAsset(); }
    virtual AssetKind GetKind() const = 0;
    // A new asset of the same kind and content, with the same name.
    virtual Ref<Asset> Clone() const = 0;
};

class GameObject;

// A copy of any asset or template: templates are instantiated into the
// scene (named "<name>(Clone)"), other assets cloned. Null for null or
// destroyed input.
Ref<Object> CopyAsset(Object* original);

}  // namespace engine
