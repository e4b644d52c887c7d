#include "system/assets/CLoader/CLoaderPath.h"

#include "system/core/util/Util.h"

namespace CLoader {

using engine::Application;
using engine::RuntimePlatform;

engine::RuntimePlatform CLoaderPath::mPlatformEditor = engine::RuntimePlatform::WindowsEditor;

std::string CLoaderPath::PATH_DATA() { return Application::GetDataPath(); }
std::string CLoaderPath::PATH_PERSISIONTENTDATA() { return Application::GetPersistentDataPath(); }
std::string CLoaderPath::PATH_STREAMINGASSETS() { return Application::GetStreamingAssetsPath(); }
std::string CLoaderPath::PATH_ASSETBUNDLE_EDITOR_ANDROID() {
    return PATH_DATA() + "/AssetProject/Editor/AssetBundles/android/";
}
std::string CLoaderPath::PATH_ASSETBUNDLE_EDITOR_IOS() {
    return PATH_DATA() + "/AssetProject/Editor/AssetBundles/ios/";
}
std::string CLoaderPath::PATH_ASSETBUNDLE_EDITOR_STANDALONE() {
    return PATH_DATA() + "/AssetProject/Editor/AssetBundles/windows/";
}
std::string CLoaderPath::PATH_ASSETBUNDLE_PERSISIONTENTDATA() { return PATH_PERSISIONTENTDATA() + "/assets/"; }
std::string CLoaderPath::PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_SYNC() { return PATH_DATA() + "!assets/assets/"; }
std::string CLoaderPath::PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_ASYNC() {
    return PATH_STREAMINGASSETS() + "/assets/";
}
std::string CLoaderPath::PATH_ASSETBUNDLE_STREAMINGASSETS_IOS() { return PATH_STREAMINGASSETS() + "/assets/"; }
std::string CLoaderPath::PATH_ASSETBUNDLE_STREAMINGASSETS_STANDALONE() { return PATH_STREAMINGASSETS() + "/assets/"; }
std::string CLoaderPath::PATH_ASSETBUNDLE_STANDALONE() {
    std::string data = PATH_DATA();
    const size_t slash = data.rfind('/');
    if (slash != std::string::npos) data.erase(slash);
    return data + "/assets/";
}

std::string CLoaderPath::GetABPathEditor() {
    switch (mPlatformEditor) {
        case RuntimePlatform::Android:
            return PATH_ASSETBUNDLE_EDITOR_ANDROID();
        case RuntimePlatform::IPhonePlayer:
            return PATH_ASSETBUNDLE_EDITOR_IOS();
        default:
            return PATH_ASSETBUNDLE_EDITOR_STANDALONE();
    }
}

std::string CLoaderPath::GetABPathPersis() {
    if (Application::IsEditor()) return GetABPathEditor();
    switch (Application::GetPlatform()) {
        case RuntimePlatform::Android:
        case RuntimePlatform::IPhonePlayer:
        // The Windows player too: the hot update writes there, a new build
        // version empties it, and each game has its own (the folder beside
        // the data folder is shared by every game started from it).
        case RuntimePlatform::WindowsPlayer:
            return PATH_ASSETBUNDLE_PERSISIONTENTDATA();
        default:
            return PATH_ASSETBUNDLE_STANDALONE();
    }
}

std::string CLoaderPath::GetABPathStreaming(bool isSync) {
    if (Application::IsEditor()) return GetABPathEditor();
    switch (Application::GetPlatform()) {
        case RuntimePlatform::Android:
            return isSync ? PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_SYNC()
                          : PATH_ASSETBUNDLE_STREAMINGASSETS_ANDROID_ASYNC();
        case RuntimePlatform::IPhonePlayer:
            return PATH_ASSETBUNDLE_STREAMINGASSETS_IOS();
        case RuntimePlatform::WindowsPlayer:
            return PATH_ASSETBUNDLE_STREAMINGASSETS_STANDALONE();
        default:
            return PATH_ASSETBUNDLE_STANDALONE();
    }
}

// A file address is percent-decoded by the web request, so a "%" (or "+", "#",
// a blank) in a folder or asset name is escaped with the same four escapes
// as the remote addresses; a plain path is read as it is and stays as it is.
std::string CLoaderPath::FormatPrefix(const std::string& path) {
    if (Application::IsEditor()) return "file:///" + Util::EscapeCharacter(path);
    switch (Application::GetPlatform()) {
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::IPhonePlayer:
            return "file:///" + Util::EscapeCharacter(path);
        case RuntimePlatform::Android: {
            const std::string local = PATH_ASSETBUNDLE_PERSISIONTENTDATA();
            if (path.compare(0, local.size(), local) == 0) return "file://" + Util::EscapeCharacter(path);
            return path;
        }
        default:
            return path;
    }
}

bool CLoaderPath::HasShippedFolder() {
    const RuntimePlatform p = Application::GetPlatform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer || p == RuntimePlatform::WindowsPlayer;
}

}  // namespace CLoader
