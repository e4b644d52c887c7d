#pragma once
// Where the loader looks for "<name>.ab" on each platform: a local folder
// (written by downloads) tried first, then the shipped folder; in the editor
// both are the bundle folder of the chosen target platform. Also turns a file
// path into an address for the engine's web request. Every folder ends in "/".

#include <string>

#include "engine/Application.h"

namespace CLoader {

class CLoaderPath {
public:
    static inline const std::string EXTENSION_ASSET = ".ab";

    // From the engine's folders (read on each call, so they follow the
    // folders the client or a test chose).
    static std::string PATH_DATA();
    static std::string PATH_PERSISIONTENTDATA();
    static std::string PATH_STREAMINGASSETS();
    static std::string PATH_ASSETBUNDLE_EDITOR_ANDROID();
    static std::string PATH_ASSETBUNDLE_EDITOR_IOS();
    static std::string PATH_ASSETBUNDLE_EDITOR_STANDALONE();
    static std::string PATH_ASSETBUNDLE_PERSISIONTENTDATA();
    static std::string PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_SYNC();
    static std::string PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_ASYNC();
    static std::string PATH_ASSETBUNDLE_STREAMINGASSETS_IOS();
    static std::string PATH_ASSETBUNDLE_STREAMINGASSETS_STANDALONE();
    static std::string PATH_ASSETBUNDLE_STANDALONE();

    // The target platform whose bundles the editor loads.
    static engine::RuntimePlatform platformEditor() { return mPlatformEditor; }
    static void set_platformEditor(engine::RuntimePlatform p) { mPlatformEditor = p; }

    static std::string GetABPathEditor();
    static std::string GetABPathPersis();
    static std::string GetABPathStreaming(bool isSync);
    static std::string FormatPrefix(const std::string& path);

    // Android, iOS or the Windows player (the platforms with a shipped folder).
    static bool HasShippedFolder();
    static bool IsIOS() { return engine::Application::GetPlatform() == engine::RuntimePlatform::IPhonePlayer; }

    static void ResetForTests() { mPlatformEditor = engine::RuntimePlatform::WindowsEditor; }

private:
    static engine::RuntimePlatform mPlatformEditor;
};

}  // namespace CLoader
