/*
 * Restores the materials of a scene from parallel text lists when the component starts. Start
 * walks the material list and hands each index to Rebind, which finds the shader and the textures
 * through the temporary pool first, then the loader, then a default, and writes them into the
 * material. The lists therefore have to stay aligned by index, including the '|'-separated parts
 * inside the texture lists. A finished pass disables the component; a data error ends the pass
 * early.
 */
#include "system/assets/CSceneDepend.h"

#include <stdexcept>

#include "engine/BundleRefs.h"
#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/settings/GlobalPath.h"

using engine::Ref;

namespace {

// Empty parts are kept so that positions in the texture, identifier and property lists still
// match: "a||c" gives "a", "" and "c", and an empty text gives one empty part. The loop runs one
// step past the last character to close the final part.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '|') {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

void CSceneDepend::DeclareFields(engine::Fields<CSceneDepend>& f) {
    // Materials by reference ([{"ref": id}, ...]), a null entry for one that
    // is missing. Read here and copied by CopyFrom: the field copy test
    // cannot make a sample material (it has no default constructor).
    f.Custom("mListMaterial",
             [](CSceneDepend& c, const nlohmann::json& v) {
                 if (!v.is_array()) return false;
                 // Filled aside and moved in at the end, so a bad entry leaves the field's
                 // previous list untouched. Null entries are pushed too, because dropping one
                 // would shift every later index against the other lists.
                 std::vector<Ref<engine::Material>> mats;
                 for (const auto& item : v) {
                     Ref<engine::Material> m;
                     if (!item.is_null() && !engine::BundleRefs::Read(item, m)) return false;
                     mats.push_back(m);
                 }
                 c.mListMaterial = std::move(mats);
                 return true;
             })
        .Field("mListRenderQueue", &CSceneDepend::mListRenderQueue)
        .Field("mListShader", &CSceneDepend::mListShader)
        .Field("mListShaderGUID", &CSceneDepend::mListShaderGUID)
        .Field("mListProperty", &CSceneDepend::mListProperty)
        .Field("mListTextureName", &CSceneDepend::mListTextureName)
        .Field("mListTextureGUID", &CSceneDepend::mListTextureGUID);
}

void CSceneDepend::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The cast relies on the source being a CSceneDepend as well. The references are copied, not
    // the materials, so both components point at the same ones.
    mListMaterial = static_cast<const CSceneDepend&>(source).mListMaterial;
}

void CSceneDepend::Register() { engine::ComponentRegistry::Register<CSceneDepend>("CSceneDepend"); }

void CSceneDepend::Start() {
    if (mListMaterial.empty()) {
        engine::Log::Info("list is null");
        return;
    }
    for (size_t i = 0; i < mListMaterial.size(); ++i) {
        // A missing material is passed over, but its index still counts.
        if (!mListMaterial[i]) continue;
        if (!Rebind(i)) return;
    }
    SetEnabled(false);
}

// Changes the listed material in place, step by step. An error found among the textures comes
// after the shader and render queue have been set, and those stay set.
bool CSceneDepend::Rebind(size_t i) {
    auto fail = [&](const std::string& what) {
        engine::Log::Error("CSceneDepend: material " + std::to_string(i) + ": " + what);
        return false;
    };
    // mListShaderGUID is not checked here because only shaders of the asset kind need it; that
    // branch checks it.
    if (i >= mListShader.size() || i >= mListRenderQueue.size() || i >= mListTextureName.size() ||
        i >= mListTextureGUID.size() || i >= mListProperty.size()) {
        return fail("a list is shorter than the material list");
    }
    engine::Material& mat = *mListMaterial[i];
    auto pool = CLoader::CPoolManager::GetInstance();
    auto loader = CLoaderManager::GetInstance();

    const std::string& ref = mListShader[i];
    // The text is "kind|name", cut at the first bar only, so any further bar stays in the name.
    // Without a bar the whole text is the kind and the name is empty.
    const size_t bar = ref.find('|');
    const std::string kind = bar == std::string::npos ? ref : ref.substr(0, bar);
    const std::string shaderName = bar == std::string::npos ? std::string() : ref.substr(bar + 1);
    Ref<engine::Shader> shader;
    if (kind == GlobalPath::TAG_BUILTIN_SHADER) {
        shader = engine::Shader::Find(shaderName);
    } else if (kind == GlobalPath::TAG_SHADER_ASSET) {
        if (i >= mListShaderGUID.size()) return fail("no shader identifier");
        const std::string key = shaderName + "_" + mListShaderGUID[i];
        // A pooled object of the wrong type counts as a data error, whereas a load that yields no
        // shader falls through to the built-in one below.
        if (Ref<engine::Object> pooled = pool->GetTempObj(key)) {
            shader = pooled.As<engine::Shader>();
            if (!shader) return fail(key + " is no shader");
        }
        if (!shader) shader = loader->LoadSync<engine::Shader>(key, false, true, false);
        if (!shader) shader = engine::Shader::Find("Mobile/Diffuse");
    }
    mat.SetShader(shader);
    // Zero or a negative number means no override.
    if (mListRenderQueue[i] > 0) mat.SetRenderQueue(mListRenderQueue[i]);

    const std::vector<std::string> names = Split(mListTextureName[i]);
    const std::vector<std::string> guids = Split(mListTextureGUID[i]);
    const std::vector<std::string> props = Split(mListProperty[i]);
    // With names "a||c", identifiers "1||3" and properties "p|q|r", p gets the texture a_1, q is
    // set to null and r gets c_3.
    for (size_t j = 0; j < names.size(); ++j) {
        if (j >= props.size()) return fail("fewer properties than texture names");
        Ref<engine::Texture2D> tex;
        if (!names[j].empty()) {
            if (j >= guids.size()) return fail("fewer identifiers than texture names");
            const std::string key = names[j] + "_" + guids[j];
            Ref<engine::Object> obj = pool->GetTempObj(key);
            if (!obj) obj = loader->LoadSyncObject(key, false, false, false);
            if (!obj)
                obj = loader->LoadSyncObject(CDefaultAssetManager::getInstance()->default_tex, false, false, false);
            if (obj) {
                tex = obj.As<engine::Texture2D>();
                if (!tex) return fail(key + " is no texture");
            }
        }
        mat.SetTexture(props[j], tex);
    }
    return true;
}
