#pragma once
// What widgets that name their atlas or texture ask of the program above the
// toolkit: loads by name (through its loader, with its substitutes), the
// keep-alive pool that shares atlases between widgets, its load-mode flags
// and the shipped image files. One host at a time; without one nothing
// loads by name.

#include <functional>
#include <string>

#include "engine/Assets.h"
#include "engine/Object.h"

namespace toolkit {

class PixelTexture;

class UIAssetHost {
public:
    // The name the loader answered for (a substitute's name when it fell
    // back) and what it loaded, none on failure.
    using Done = std::function<void(const std::string& assetName, engine::Ref<engine::Object> obj)>;

    virtual ~UIAssetHost() = default;
    // A scene object carrying an atlas (its texture resolved), or none.
    virtual void LoadAtlas(const std::string& name, bool sync, Done done) = 0;
    // A texture by bundle name, converted for the UI, or none.
    virtual void LoadTexture(const std::string& name, bool sync, Done done) = 0;
    // A font bundle: a scene object carrying a bitmap font, or a dynamic
    // font ready for the printer; none otherwise.
    virtual void LoadFont(const std::string& name, Done done) = 0;
    // "/texture/<name>.jpg", then ".png", under the shipped data folder, then
    // the shipped resource folder/name; none when nothing decodes.
    virtual engine::Ref<PixelTexture> ReadShippedTexture(const std::string& name, const std::string& folder) = 0;
    // A shader by name: the temporary pool's, else a synchronous load; none
    // when neither gives one.
    virtual engine::Ref<engine::Shader> FindShader(const std::string& name) = 0;
    virtual engine::Ref<engine::Object> GetKept(const std::string& name) = 0;
    virtual void Keep(const std::string& name, engine::Ref<engine::Object> obj) = 0;
    // The process-wide choice between synchronous and queued loads.
    virtual bool IsSyncAtlas() = 0;
    virtual bool IsSyncTexture() = 0;

    // Returns the host that was installed before (null for none).
    static UIAssetHost* Install(UIAssetHost* host);
    static UIAssetHost* Get();
};

}  // namespace toolkit
