#pragma once
// Resources shipped with the application, under one folder (SetRoot).
// Load<TextAsset>("txt/data_game") finds "txt/data_game" with the extension
// .txt, .json, .bytes or .lua, or none, in that order; Load<GameObject> reads
// an object document (JSON) and returns it as a template; Load<Texture2D>
// decodes ".png" then ".jpg", Load<Font> takes ".ttf" then ".otf",
// Load<AudioClip> reads ".wav" then ".ogg" (its header gives the length). A file that
// is found but does not decode gives null with one error line. Resources
// registered in memory (Register) come first. Paths are relative to the root
// and never leave it; missing or refused paths give null.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/TextAsset.h"

namespace engine {

class Resources {
public:
    static void SetRoot(const std::string& dir);
    static const std::string& GetRoot();

    template <typename T>
    static Ref<T> Load(std::string_view path) {
        if constexpr (std::is_same_v<T, TextAsset>)
            return LoadTextAsset(path);
        else if constexpr (std::is_same_v<T, GameObject>)
            return LoadTemplate(path);
        else if constexpr (std::is_same_v<T, Texture2D>)
            return LoadTexture(path);
        else if constexpr (std::is_same_v<T, Font>)
            return LoadFont(path);
        else if constexpr (std::is_same_v<T, AudioClip>)
            return LoadAudioClip(path);
        else
            static_assert(std::is_same_v<T, TextAsset> || std::is_same_v<T, GameObject> ||
                              std::is_same_v<T, Texture2D> || std::is_same_v<T, Font> || std::is_same_v<T, AudioClip>,
                          "Resources::Load supports TextAsset, GameObject, Texture2D, Font and AudioClip");
    }
    static Ref<TextAsset> LoadTextAsset(std::string_view path);
    static Ref<GameObject> LoadTemplate(std::string_view path);
    static Ref<Texture2D> LoadTexture(std::string_view path);
    static Ref<Font> LoadFont(std::string_view path);
    // Named after the file, without its extension.
    static Ref<AudioClip> LoadAudioClip(std::string_view path);

    // The file a path resolves to, or empty.
    static std::string Resolve(std::string_view path);
    // An in-memory resource under this path (tests, generated content).
    static void Register(const std::string& path, std::string bytes);

    // True for a relative path with no "..", no drive and no NUL.
    static bool IsSafeRelativePath(std::string_view path);

    static void Reset();
};

}  // namespace engine
