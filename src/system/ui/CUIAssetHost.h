#pragma once
// The toolkit's widgets load their atlases and textures by name through the
// loader facade and share atlases through the keep-alive pool. Bundle
// textures are turned into the UI's pixel textures here; an atlas names the
// bundle of its texture (textureAsset), which is loaded with it. Start-up
// installs one for the life of the process.

#include "engine/Assets.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/render/UIAssetHost.h"
#include "toolkit/text/FontFace.h"

class CUIAssetHost final : public toolkit::UIAssetHost {
public:
    void LoadAtlas(const std::string& name, bool sync, Done done) override;
    void LoadTexture(const std::string& name, bool sync, Done done) override;
    // Dynamic fonts are handed to the printer from a file of their bytes
    // under the writable folder's font_cache/.
    void LoadFont(const std::string& name, Done done) override;
    engine::Ref<toolkit::PixelTexture> ReadShippedTexture(const std::string& name, const std::string& folder) override;
    engine::Ref<engine::Shader> FindShader(const std::string& name) override;
    engine::Ref<engine::Object> GetKept(const std::string& name) override;
    void Keep(const std::string& name, engine::Ref<engine::Object> obj) override;
    bool IsSyncAtlas() override;
    bool IsSyncTexture() override;

    // Rows turned bottom-up, as the UI's textures hold them.
    static engine::Ref<toolkit::PixelTexture> ToPixels(const engine::Texture2D& t);

    static CUIAssetHost& Instance();

private:
    static void ResolveAtlasTexture(engine::Object* obj);
    static engine::Ref<toolkit::FontFace> FontFaceOf(const std::string& assetName, const engine::Font& font);
};
