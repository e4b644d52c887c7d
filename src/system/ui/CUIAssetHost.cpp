/*
 * Supplies the UI toolkit with atlases, textures, fonts and shaders by name. Requests go to the
 * loader manager, either at once or with a callback, and the result is converted to the toolkit's
 * own form before the caller's done function receives it. Textures become pixel textures, an atlas
 * gets a material built from its separately loaded texture, and a font becomes a face read from a
 * cache file. Objects to be kept, and shaders already loaded, come from the shared pool.
 */
#include "system/ui/CUIAssetHost.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderCache.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/render/UIMaterial.h"
#include "toolkit/text/UIFont.h"

using engine::Ref;

namespace {

// Converts a Texture2D and passes a PixelTexture through untouched. Null stays null without a log
// line, since only an object of the wrong kind is reported here.
Ref<engine::Object> TextureFor(Ref<engine::Object> obj) {
    if (Ref<engine::Texture2D> t = obj.As<engine::Texture2D>())
        return Ref<engine::Object>(CUIAssetHost::ToPixels(*t).get());
    if (obj && !obj.As<toolkit::PixelTexture>()) {
        DB::LogError("The asset '" + obj->GetName() + "' is no texture");
        return nullptr;
    }
    return obj;
}

// A file that cannot be opened and an empty file both give an empty string, which
// ReadShippedTexture takes as "try the next one".
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

}  // namespace

Ref<toolkit::PixelTexture> CUIAssetHost::ToPixels(const engine::Texture2D& t) {
    const int W = t.GetWidth(), H = t.GetHeight();
    Ref<toolkit::PixelTexture> out = toolkit::PixelTexture::Create(t.GetName(), W, H);
    const engine::PixelBuffer& px = t.GetPixelData();
    const int bpp = engine::BytesPerPixel(t.GetFormat());
    // The loop below indexes the buffer without further checks, so a short buffer must leave here.
    // A 4 by 4 texture at 4 bytes per pixel needs 64 bytes; with fewer, the texture is returned as
    // Create made it.
    if (px.size() < static_cast<size_t>(W) * H * bpp) return out;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * bpp];
            engine::Color c;
            // A one-byte format is read as coverage: white, with the byte as alpha, so 255 gives
            // alpha 1. Of the other formats, only one with 4 bytes per pixel supplies its own
            // alpha.
            if (bpp == 1)
                c = {1, 1, 1, p[0] / 255.0f};
            else
                c = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bpp == 4 ? p[3] / 255.0f : 1.0f};
            // With H = 4, source row 0 lands in row 3 and source row 3 in row 0.
            out->SetPixel(x, H - 1 - y, c);
        }
    }
    return out;
}

// Completes a loaded atlas in place by giving it a sprite material. On any failure the atlas
// object stays as it was, and LoadAtlas still hands it to the caller.
void CUIAssetHost::ResolveAtlasTexture(engine::Object* obj) {
    auto* go = dynamic_cast<engine::GameObject*>(obj);
    Ref<toolkit::UIAtlas> atlas = go ? go->GetComponent<toolkit::UIAtlas>() : nullptr;
    if (!atlas) {
        if (obj) DB::LogError("The asset '" + obj->GetName() + "' carries no atlas");
        return;
    }
    // An atlas that already has its material is left alone, so asking for the same atlas again
    // does not load its texture a second time.
    if (atlas->spriteMaterial() || atlas->textureAsset.empty()) return;
    // This load is synchronous even when the atlas itself came asynchronously, so the material is
    // in place before LoadAtlas calls done.
    Ref<engine::Object> tex =
        TextureFor(CLoaderManager::GetInstance()->LoadSyncObject(atlas->textureAsset, false, true, false));
    if (Ref<toolkit::PixelTexture> pixels = tex.As<toolkit::PixelTexture>())
        atlas->SetSpriteMaterial(toolkit::UIMaterial::Create(atlas->textureAsset, pixels));
}

// With sync set, done runs before this method returns; otherwise the loader's callback runs it. A
// failed load reaches done as a null object, so callers must check for it.
void CUIAssetHost::LoadAtlas(const std::string& name, bool sync, Done done) {
    if (sync) {
        Ref<engine::Object> obj = CLoaderManager::GetInstance()->LoadSyncObject(name, false, false, true);
        ResolveAtlasTexture(obj.get());
        done(name, obj);
        return;
    }
    CLoaderManager::GetInstance()->LoadAsyn(
        name,
        [done = std::move(done)](const std::string& assetName, Ref<engine::Object> obj, const script::Value&) {
            ResolveAtlasTexture(obj.get());
            done(assetName, obj);
        },
        false, false, script::Value(), true);
}

void CUIAssetHost::LoadTexture(const std::string& name, bool sync, Done done) {
    // Read once per request, so both the synchronous and the asynchronous branch follow the same
    // cache setting.
    const bool isCache = CLoaderCache::GetInstance()->IsCacheUITexture();
    if (sync) {
        done(name, TextureFor(CLoaderManager::GetInstance()->LoadSyncObject(name, false, isCache, false)));
        return;
    }
    CLoaderManager::GetInstance()->LoadAsyn(
        name,
        [done = std::move(done)](const std::string& assetName, Ref<engine::Object> obj, const script::Value&) {
            done(assetName, TextureFor(obj));
        },
        false, isCache, script::Value(), true);
}

// Accepts two kinds of asset: a raw font, which is turned into a face, and a game object carrying
// a UIFont, which is passed on as it is. Anything else is logged and reaches done as null, as does
// a raw font whose cache file cannot be written.
void CUIAssetHost::LoadFont(const std::string& name, Done done) {
    CLoaderManager::GetInstance()->LoadAsyn(
        name,
        [done = std::move(done)](const std::string& assetName, Ref<engine::Object> obj, const script::Value&) {
            if (Ref<engine::Font> font = obj.As<engine::Font>()) {
                done(assetName, Ref<engine::Object>(FontFaceOf(assetName, *font).get()));
                return;
            }
            auto* go = dynamic_cast<engine::GameObject*>(obj.get());
            if (obj && !(go && go->GetComponent<toolkit::UIFont>())) {
                DB::LogError("The asset '" + assetName + "' is no font");
                obj = nullptr;
            }
            done(assetName, obj);
        },
        false, false, script::Value(), true);
}

Ref<toolkit::FontFace> CUIAssetHost::FontFaceOf(const std::string& assetName, const engine::Font& font) {
    const std::filesystem::path dir =
        std::filesystem::path(engine::Application::GetPersistentDataPath()) / "font_cache";
    // The error code is not examined; the result of the write below decides whether to go on.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The asset name never becomes a path: the file is named by its hash.
    char hashed[32];
    // Pads the hash to 16 hex digits, so a hash of 0xab names the file 00000000000000ab.ttf. The
    // file is written anew on each call.
    std::snprintf(hashed, sizeof hashed, "%016zx", std::hash<std::string>{}(assetName));
    const std::filesystem::path file = dir / (std::string(hashed) + ".ttf");
    if (!engine::AtomicFile::Write(file, font.GetBytes())) return nullptr;
    Ref<toolkit::FontFace> face = toolkit::FontFace::Load(file.string());
    if (face) face->SetName(assetName);
    return face;
}

// For name "bg" and folder "ui" this tries texture/bg.jpg, then texture/bg.png under the streaming
// assets, then the resource "ui/bg". The folder matters only for that last step.
Ref<toolkit::PixelTexture> CUIAssetHost::ReadShippedTexture(const std::string& name, const std::string& folder) {
    const std::string base = engine::Application::GetStreamingAssetsPath() + "/texture/" + name;
    for (const char* ext : {".jpg", ".png"}) {
        const std::string bytes = ReadAll(base + ext);
        if (bytes.empty()) continue;
        engine::Texture2D t(name, 0, 0);
        // A file that does not decode is passed over like a missing one, and the search goes on.
        if (t.LoadImage(bytes)) return ToPixels(t);
    }
    const std::string path = folder.empty() ? name : folder + "/" + name;
    if (Ref<engine::Texture2D> t = CLoaderManager::GetInstance()->LoadTextureByResources(path)) return ToPixels(*t);
    return nullptr;
}

Ref<engine::Shader> CUIAssetHost::FindShader(const std::string& name) {
    Ref<engine::Object> pooled = CLoader::CPoolManager::GetInstance()->GetTempObj(name);
    if (Ref<engine::Shader> s = pooled.As<engine::Shader>()) return s;
    // A pooled object of another type is reported but does not end the search; the loader is still
    // asked.
    if (pooled) DB::LogError("The pooled asset '" + name + "' is no shader");
    return CLoaderManager::GetInstance()->LoadSync<engine::Shader>(name, false, true, false);
}

Ref<engine::Object> CUIAssetHost::GetKept(const std::string& name) {
    return CLoader::CPoolManager::GetInstance()->GetDontDestroyObj(name);
}

void CUIAssetHost::Keep(const std::string& name, Ref<engine::Object> obj) {
    CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(name, obj.get());
}

bool CUIAssetHost::IsSyncAtlas() { return GlobalPath::isSyncAtlas; }
bool CUIAssetHost::IsSyncTexture() { return GlobalPath::isSyncTU; }

CUIAssetHost& CUIAssetHost::Instance() {
    static CUIAssetHost host;
    return host;
}
