#pragma once
// References between the objects of one bundle inside component fields. A
// template's component field may hold {"ref": id} (also inside arrays and
// objects): the id of another object of the bundle (a texture, a material,
// another template, ...) or of an object of the same template's tree, which
// then carries that "id" itself. The reader refuses a reference to an id that
// is not there; while the bundle builds its templates, a field setter turns
// the reference into the object with Read, and a reference to an object of
// the wrong kind refuses the whole bundle.
//
//   if (BundleRefs::IsRef(v)) return BundleRefs::Read(v, c.texture);
//
// Outside a bundle (a scene file, a view, a scene of a scene bundle) a field
// names an asset of a bundle instead: {"bundle": "<name>"} is that bundle's
// main asset, {"bundle": "<name>", "asset": "<object name>"} one object of
// it; the game's loader finds them (BundleAssetServices). Inside a bundle
// only ids count: a named reference is not resolved (the field stays unset,
// with the usual warning), so building a bundle never loads another.

#include <string>
#include <type_traits>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "engine/Assets.h"
#include "engine/GameObject.h"

namespace engine {

class BundleRefs {
public:
    // {"ref": <integer>} and nothing else.
    static bool IsRef(const nlohmann::json& v);
    // {"bundle": <text>} or {"bundle": <text>, "asset": <text>}.
    static bool IsNamedRef(const nlohmann::json& v);
    // True when v is a reference or holds one at any depth.
    static bool HoldsRef(const nlohmann::json& v);

    // Resolves a reference for a field setter: true with out set to the
    // object; false when v is no reference, no bundle is being built, or the
    // object is not a T (the bundle then records why and is refused).
    template <typename T>
    static bool Read(const nlohmann::json& v, Ref<T>& out) {
        Object* o = Lookup(v, Label<T>());
        if (!o) return false;
        T* t = dynamic_cast<T*>(o);
        if (!t) {
            WrongKind(v, o, Label<T>());
            return false;
        }
        out = Ref<T>(t);
        return true;
    }

    // The object a reference names, of whatever kind (none when v is no
    // reference or no bundle is being built), for fields that take more than
    // one kind; such a setter refuses what it cannot use itself.
    static Object* Find(const nlohmann::json& v) { return Lookup(v, "object"); }

    // While alive, Read resolves against these objects (main thread; scopes
    // do not nest).
    class Scope {
    public:
        using Objects = std::unordered_map<int, Object*>;
        Scope(const Objects& bundle, const Objects& local);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // The first refusal recorded, or empty.
        const std::string& Error() const { return m_error; }

    private:
        friend class BundleRefs;
        const Objects& m_bundle;
        const Objects& m_local;
        std::string m_error;
    };

    // What a kind is called in refusals ("Texture", "GameObject", ...).
    static std::string KindOf(const Object* o);

    // While alive, a bundle is being built: named references are refused.
    class Building {
    public:
        Building();
        ~Building();
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
    };

private:
    template <typename T>
    static const char* Label() {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        if constexpr (std::is_same_v<T, Texture2D>) return "Texture";
        if constexpr (std::is_same_v<T, Material>) return "Material";
        if constexpr (std::is_same_v<T, Shader>) return "Shader";
        if constexpr (std::is_same_v<T, Font>) return "Font";
        if constexpr (std::is_same_v<T, AudioClip>) return "AudioClip";
        if constexpr (std::is_same_v<T, AnimationClip>) return "AnimationClip";
        if constexpr (std::is_same_v<T, TextAsset>) return "TextAsset";
        if constexpr (std::is_same_v<T, Mesh>) return "Mesh";
        if constexpr (std::is_same_v<T, DataAsset>) return "DataAsset";
        return "object of the field's type";
    }
    static Object* Lookup(const nlohmann::json& v, const char* wanted);
    static Object* LookupNamed(const nlohmann::json& v, const char* wanted);
    static void WrongKind(const nlohmann::json& v, const Object* got, const char* wanted);
};

}  // namespace engine
