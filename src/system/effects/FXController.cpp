/*
 * Controls one effect object from set-up to reuse. init takes the settings from a data component,
 * gathers the child effects and gives the materials their shaders and textures. play then restores
 * the pose and layer held in m_efxOrder, starts the children and resets the clock; Update counts
 * to the duration, runs the callback and recycles. The flags m_playDepth, isRecycle and m_counted
 * tie these steps together, because enabling, disabling and recycling can call back into this
 * controller.
 */
#include "system/effects/FXController.h"

#include <algorithm>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/ComponentFields.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/util/Util.h"
#include "system/effects/CEffectMove.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/Efx_RenderUVOffset.h"
#include "system/effects/FXControllerData.h"

namespace {

// Empty parts are kept, so parts of parallel lists stay matched by position: "a||b" gives "a", ""
// and "b". An empty string gives one empty part, so the result has at least one entry.
std::vector<std::string> SplitBar(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t bar = s.find('|', start);
        out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

// Names from template data become loader keys: refused with one line when
// they could name a path.
bool SafeKey(const std::string& key, const char* what) {
    return CLoader::AssetName::Check(key, std::string("FXController ") + what);
}

}  // namespace

FXController::FXController() = default;
FXController::~FXController() = default;

void FXController::DeclareFields(engine::Fields<FXController>& f) {
    f.Field("isCache", &FXController::isCache)
        .Field("isSkill", &FXController::isSkill)
        .Field("remove_parent", &FXController::remove_parent)
        .Field("dontRecycle", &FXController::dontRecycle)
        .Field("duration", &FXController::duration)
        .Field("IsLoop", &FXController::IsLoop)
        .Field("PlayOnActive", &FXController::PlayOnActive)
        .Field("isAsynTexture", &FXController::isAsynTexture)
        .Field("m_efxMove", &FXController::m_efxMove)
        .OwnTree()
        .Field("childrenEfxSet", &FXController::childrenEfxSet)
        .OwnTree()
        .Field("isDetachParentObject", &FXController::isDetachParentObject)
        .Field("mListMaterial", &FXController::mListMaterial)
        .Field("mListRenderQueue", &FXController::mListRenderQueue)
        .Field("mListShader", &FXController::mListShader)
        .Field("mListShaderGUID", &FXController::mListShaderGUID)
        .Field("mListProperty", &FXController::mListProperty)
        .Field("mListTextureName", &FXController::mListTextureName)
        .Field("mListTextureGUID", &FXController::mListTextureGUID)
        .Field("m_particles", &FXController::m_particles)
        .OwnTree()
        .Field("m_transform", &FXController::m_transform)
        .OwnTree();
}

void FXController::OrderOnDemand() {
    if (m_efxOrder) return;
    // Made once; the pose read here is the one each later play writes back, so the first caller
    // decides which pose that is.
    m_efxOrder = std::make_shared<EfxOrder>();
    if (engine::Transform* t = GetTransform()) {
        m_efxOrder->pos = t->GetLocalPosition();
        m_efxOrder->Euler = t->GetLocalEulerAngles();
        m_efxOrder->scale = t->GetLocalScale();
    }
}

const std::shared_ptr<EfxOrder>& FXController::efxOrder() {
    OrderOnDemand();
    return m_efxOrder;
}

engine::Transform* FXController::fxTransform() {
    if (!m_transform) initInfo();
    return m_transform.get();
}

// The order matters: initData fills the lists that LoadAssetAndSet walks, and isAsynTexture, which
// decides how textures are loaded.
void FXController::init() {
    initData();
    initInfo();
    if (engine::GameObject* go = GetGameObject()) {
        // This looks at the controller's own object alone; effects on child objects keep their
        // DisableOnFinish.
        for (const engine::Ref<BaseEffect>& e : go->GetComponents<BaseEffect>()) {
            if (e) e->DisableOnFinish = false;
        }
    }
    LoadAssetAndSet();
}

void FXController::initData() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    engine::Ref<FXControllerData> data = go->GetComponent<FXControllerData>();
    if (!data) {
        DB::LogError("can not find FXControllerData : " + go->GetName());
        // Without the data component the fields keep the values they already have, and init goes
        // on.
        return;
    }
    remove_parent = data->remove_parent;
    dontRecycle = data->dontRecycle;
    duration = data->duration;
    IsLoop = data->IsLoop;
    PlayOnActive = data->PlayOnActive;
    isAsynTexture = data->isAsynTexture;
    mListMaterial = data->mListMaterial;
    mListRenderQueue = data->mListRenderQueue;
    mListShader = data->mListShader;
    mListShaderGUID = data->mListShaderGUID;
    mListProperty = data->mListProperty;
    mListTextureName = data->mListTextureName;
    mListTextureGUID = data->mListTextureGUID;
    // The data is spent once copied. A second call finds none, logs the error and keeps the values
    // copied before.
    engine::GameObject::DestroyImmediate(data.get());
}

void FXController::initInfo() {
    engine::Transform* t = GetTransform();
    if (!t) return;
    m_transform = engine::Ref<engine::Transform>(t);
    engine::GameObject* go = GetGameObject();
    // A list that came with the template is kept, and its effects are not initialised here; that
    // happens just for those gathered by this search.
    if (childrenEfxSet.empty()) {
        childrenEfxSet = go->GetComponentsInChildren<BaseEffect>(true);
        for (size_t i = 0; i < childrenEfxSet.size(); ++i) {
            if (childrenEfxSet[i]) childrenEfxSet[i]->Init();
        }
    }
    if (m_particles.empty()) m_particles = go->GetComponentsInChildren<engine::ParticleSystem>(true);
    m_efxMove = go->GetComponent<CEffectMove>();
}

// The caller owns both the texture and the flag, so one pass over many materials loads the default
// at most once.
engine::Ref<engine::Texture2D> FXController::DefaultTexture(engine::Ref<engine::Texture2D>& cache, bool& loaded) {
    if (!loaded) {
        // Set before the attempt, so a failed load is not tried again in the same pass.
        loaded = true;
        const std::string name = CDefaultAssetManager::getInstance()->default_tex;
        if (!name.empty())
            cache = CLoaderManager::GetInstance()->LoadSync<engine::Texture2D>(name, false, isCache, false);
    }
    return cache;
}

// Walks several lists in step: entry i of the shader, queue, texture and property lists belongs to
// material i. Lists may be shorter than the material list, so each index is checked before use.
// Within a texture entry, the bar-separated names, identifiers and properties are matched by
// position in turn.
void FXController::LoadAssetAndSet() {
    if (mListMaterial.empty()) return;
    const std::string self = GetGameObject() ? GetGameObject()->GetName() : std::string();
    CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();
    auto loader = CLoaderManager::GetInstance();
    engine::Ref<engine::Texture2D> defaultTex;
    bool defaultLoaded = false;
    for (size_t i = 0; i < mListMaterial.size(); ++i) {
        const engine::Ref<engine::Material>& mat = mListMaterial[i];
        if (!mat) continue;
        if (i >= mListShader.size()) {
            DB::LogError("FXController " + self + ": no shader entry for material " + std::to_string(i));
            // This skips the whole material, so its render queue and textures are left alone as
            // well.
            continue;
        }
        // The shader: "kind|name"; an entry without a kind takes the plain one.
        const std::vector<std::string> shaderParts = SplitBar(mListShader[i]);
        engine::Ref<engine::Shader> shader;
        bool assign = true;
        if (shaderParts.size() < 2) {
            shader = engine::Shader::Find("Mobile/Diffuse");
        } else if (shaderParts[0] == "morvek") {
            shader = engine::Shader::Find(shaderParts[1]);
            if (!shader) {
                DB::LogError("can not find shader " + shaderParts[1]);
                // The material keeps the shader it has rather than being given an empty one.
                assign = false;
            }
        } else if (shaderParts[0] == "asset") {
            const std::string guid = i < mListShaderGUID.size() ? mListShaderGUID[i] : std::string();
            // Name and identifier together form the key: "asset|Fire" with the identifier "12"
            // gives "Fire_12".
            const std::string key = shaderParts[1] + "_" + guid;
            if (SafeKey(key, "shader")) {
                // The pool is asked first; the loader runs just when the pool has no shader under
                // this key. If both fail, the plain shader is used.
                shader = pool->GetTempObj(key).As<engine::Shader>();
                if (!shader) shader = loader->LoadSync<engine::Shader>(key, false, true, false);
            }
            if (!shader) shader = engine::Shader::Find("Mobile/Diffuse");
        } else {
            assign = false;  // an unknown kind leaves the material's shader alone
        }
        if (assign) mat->SetShader(shader);
        // A missing entry, 0 or a negative number leaves the material's queue as it is. This comes
        // after SetShader, so the explicit queue is the last one written.
        if (i < mListRenderQueue.size() && mListRenderQueue[i] > 0) mat->SetRenderQueue(mListRenderQueue[i]);

        if (i >= mListTextureName.size()) continue;
        // For example, the names "a|b", identifiers "1|2" and properties "_MainTex|_Mask" load
        // "a_1" into _MainTex and "b_2" into _Mask.
        const std::vector<std::string> names = SplitBar(mListTextureName[i]);
        const std::vector<std::string> guids =
            i < mListTextureGUID.size() ? SplitBar(mListTextureGUID[i]) : std::vector<std::string>();
        const std::vector<std::string> props =
            i < mListProperty.size() ? SplitBar(mListProperty[i]) : std::vector<std::string>();
        for (size_t j = 0; j < names.size(); ++j) {
            if (names[j].empty()) continue;
            if (j >= guids.size() || j >= props.size()) {
                DB::LogError("FXController " + self + ": texture " + names[j] + " of material " + std::to_string(i) +
                             " has no identifier or property");
                continue;
            }
            const std::string key = names[j] + "_" + guids[j];
            const std::string& prop = props[j];
            if (!SafeKey(key, "texture")) {
                // A refused key still fills the property, with the default texture.
                mat->SetTexture(prop, DefaultTexture(defaultTex, defaultLoaded));
                continue;
            }
            if (engine::Ref<engine::Texture2D> pooled = pool->GetTempObj(key).As<engine::Texture2D>()) {
                mat->SetTexture(prop, pooled);
            } else if (isAsynTexture) {
                // The default stands in until the load finishes and LoadAsynFinish replaces it.
                mat->SetTexture(prop, DefaultTexture(defaultTex, defaultLoaded));
                engine::Ref<FXController> me(this);
                // Copied because mat refers to an element of mListMaterial, and the callback may
                // run after this loop or after the list has changed. The controller reference is
                // likewise tested when the callback runs.
                engine::Ref<engine::Material> target = mat;
                loader->LoadAsyn(
                    key,
                    [me, target, prop](const std::string& asset, engine::Ref<engine::Object> obj,
                                       const script::Value&) {
                        if (me) me->LoadAsynFinish(asset, std::move(obj), target, prop);
                    },
                    false, isCache, script::Value(), true);
            } else {
                engine::Ref<engine::Texture2D> tex = loader->LoadSync<engine::Texture2D>(key, false, isCache, false);
                mat->SetTexture(prop, tex ? tex : DefaultTexture(defaultTex, defaultLoaded));
            }
        }
    }
}

void FXController::LoadAsynFinish(const std::string&, engine::Ref<engine::Object> obj,
                                  const engine::Ref<engine::Material>& material, const std::string& property) {
    // A failed load or an object of another type gives an empty reference here, and the default
    // texture takes its place.
    engine::Ref<engine::Texture2D> tex = obj.As<engine::Texture2D>();
    if (!tex) {
        engine::Ref<engine::Texture2D> cache;
        // The flag is local, so each failed load asks for the default texture anew.
        bool loaded = false;
        tex = DefaultTexture(cache, loaded);
    }
    if (material) material->SetTexture(property, tex);
}

void FXController::play() {
    // A counter and not a flag, because activating the object below can reach OnEnable, which may
    // call play again. While it is above 0, OnDisable returns at once.
    ++m_playDepth;
    isRecycle = false;
    OrderOnDemand();
    engine::Transform* t = GetTransform();
    if (t) {
        // The pose is written before the effects start, so it cannot overwrite what they set on
        // the transform.
        t->SetLocalPosition(m_efxOrder->pos);
        t->SetLocalEulerAngles(m_efxOrder->Euler);
        t->SetLocalScale(m_efxOrder->scale);
    }
    playEffect();
    m_flifeTime_buf = 0;
    // Update runs the countdown to recycling, so a loop effect has its component switched off and
    // goes on until something else stops it.
    SetEnabled(!IsLoop);
    engine::GameObject* go = GetGameObject();
    if (go && go->GetLayer() != engine::LayerNames::NameToLayer(m_efxOrder->layer))
        Util::ChangeLayer(go, m_efxOrder->layer);
    // Activated last, when the pose, the clock and the layer are already in place.
    if (go && !go->GetActiveSelf()) go->SetActive(true);
    --m_playDepth;
}

void FXController::playByFn(EVENT_ELEMENT callback) {
    // The order must exist before it can hold the callback, which Update runs once the duration
    // has passed.
    OrderOnDemand();
    m_efxOrder->callback = std::move(callback);
    play();
}

void FXController::playEffect() {
    const std::string layerName = GetLayer();
    for (size_t i = 0; i < childrenEfxSet.size(); ++i) {
        BaseEffect* e = childrenEfxSet[i].get();
        if (!e) continue;
        // Set before play, so the effect already has the layer when it starts.
        e->layer = layerName;
        e->play();
    }
}

void FXController::resetEffect() {
    for (size_t i = 0; i < childrenEfxSet.size(); ++i) {
        if (BaseEffect* e = childrenEfxSet[i].get()) e->stop();
    }
}

void FXController::stop() {
    resetEffect();
    if (remove_parent) {
        // Without remove_parent the object stays active here, and just the effects and this
        // component are stopped.
        if (engine::GameObject* go = GetGameObject()) go->SetActive(false);
    }
    SetEnabled(false);
}

void FXController::rePlay() {
    isRecycle = false;
    stop();
    play();
}

// Gives back this controller's place in the manager's count. Several paths call it, and m_counted
// lets just the first one lower the count, which does not go below 0.
void FXController::ReleaseCount() {
    if (!m_counted) return;
    m_counted = false;
    if (CEfxManager* m = CEfxManager::g_instance.get()) m->curShowCount = std::max(0, m->curShowCount - 1);
}

// Ends a run. With isStop the object also goes to the pool container and the manager is told of
// the stop; without it, the order and flight data are reset and the count released, but stop is
// not called here. An effect marked dontRecycle skips all of this and is at most stopped.
void FXController::Recycle(bool isStop) {
    if (dontRecycle) {
        if (isStop) stop();
        return;
    }
    if (isRecycle) return;
    // Raised before the calls below, which may disable the object: OnDisable then sees a recycle
    // and not an outside stop, and a nested Recycle returns at once.
    isRecycle = true;
    OrderOnDemand();
    m_efxOrder->reset();
    if (m_efxMove) m_efxMove->moveData.reset();
    // Also a counted order still waiting for its delay.
    ReleaseCount();
    if (isStop) {
        if (engine::GameObject* go = GetGameObject()) CLoader::CPoolManager::GetInstance()->AddCacheGoContainer(go);
    }
    if (CEfxManager* m = CEfxManager::getInstance())
        m->Recycle(this, isStop);
    else if (isStop)
        stop();
}

void FXController::Update() {
    m_flifeTime_buf += engine::Time::GetDeltaTime();
    // Strictly greater: with a duration of 1 and steps of 0.5, the second update reaches exactly 1
    // and waits, and the third at 1.5 ends the run.
    if (!(m_flifeTime_buf > duration)) return;
    if (m_efxOrder && m_efxOrder->callback) {
        // The handler may recycle or replay the effect itself.
        EVENT_ELEMENT cb = m_efxOrder->callback;
        // The call goes through a copy, so the running function stays alive even if the handler
        // resets or replaces the one in the order.
        cb(m_efxOrder->param);
    }
    // If the handler has already recycled the effect, isRecycle makes this return without a second
    // pass.
    Recycle(true);
}

void FXController::OnEnable() {
    if (!PlayOnActive) return;
    isDisable = false;
    OrderOnDemand();
    play();
}

void FXController::OnDisable() {
    // play() itself switches a loop effect's clock off: that is no stop.
    if (m_playDepth > 0) return;
    if (!isRecycle) {
        // Reached when something other than Recycle switched the effect off: that is noted, and
        // its place in the count is given back.
        isDisable = true;
        ReleaseCount();
    }
    SetEnabled(false);
    if (engine::GameObject* go = GetGameObject()) {
        // Disabling the component alone also hides the whole object. The checks avoid touching one
        // that is being destroyed or is already inactive.
        if (!go->IsDestroyed() && go->GetActiveSelf()) go->SetActive(false);
    }
}

void FXController::OnDestroy() {
    // The flight holds this controller: let go of each other.
    m_efxMove.reset();
    ReleaseCount();
    if (CEfxManager* m = CEfxManager::g_instance.get()) m->DeletePool(this);
}

void FXController::SetLayer(const std::string& value) {
    OrderOnDemand();
    // The order keeps the name for the next play, which also moves the game objects to that layer;
    // here just the effects' own layer names change.
    m_efxOrder->layer = value;
    for (size_t i = 0; i < childrenEfxSet.size(); ++i) {
        BaseEffect* e = childrenEfxSet[i].get();
        if (e && e->layer != value) e->layer = value;
    }
}

void FXController::scaleParticlesEffect(float s) {
    if (m_particles.empty()) {
        if (engine::GameObject* go = GetGameObject())
            m_particles = go->GetComponentsInChildren<engine::ParticleSystem>(true);
    }
    const std::string l = GetLayer();
    // Scaling applies to these two layers alone; on others the call has at most filled the
    // particle list.
    if (l != "avatarUI" && l != "Back2d") return;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        engine::ParticleSystem* p = m_particles[i].get();
        if (!p) continue;
        // In Hierarchy mode a particle system follows the scale of its transforms, so the local
        // scale set below takes effect.
        p->SetScalingMode(engine::ParticleSystemScalingMode::Hierarchy);
        if (engine::Transform* t = p->GetTransform()) t->SetLocalScale({s, s, s});
    }
}

void FXController::SetSpeed(float value) {
    // Compares with the last value set here, so parts added since then are not reached until a
    // different speed is given.
    if (value == m_speed) return;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        if (engine::ParticleSystem* p = m_particles[i].get()) p->SetSimulationSpeed(value);
    }
    if (engine::GameObject* go = GetGameObject()) {
        for (const auto& a : go->GetComponentsInChildren<engine::Animator>(true)) {
            if (a) a->SetSpeed(value);
        }
        for (const auto& a : go->GetComponentsInChildren<engine::Animation>(true)) {
            if (!a) continue;
            // The Animation component has no speed of its own; it is set on each clip state.
            for (const auto& state : a->GetStates()) state->speed = value;
        }
    }
    m_speed = value;
}

void FXController::SetRenderQAfterHovik(int32_t renderQueue) {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    for (const auto& r : go->GetComponentsInChildren<engine::Renderer>(true)) {
        if (!r) continue;
        int32_t q = renderQueue;
        // Skinned meshes with a scrolling texture on the same object are drawn one step later: a
        // queue of 3000 becomes 3001 for them.
        if (dynamic_cast<engine::SkinnedMeshRenderer*>(r.get()) && r->GetComponent<Efx_RenderUVOffset>()) q += 1;
        // GetMaterials gives the renderer's own copies, so other objects using the same shared
        // material keep their queue.
        for (const auto& m : r->GetMaterials()) {
            if (m) m->SetRenderQueue(q);
        }
    }
}

void FXController::SetSortOrder(int32_t order) {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    for (const auto& r : go->GetComponentsInChildren<engine::Renderer>(true)) {
        if (!r) continue;
        // Just particle and skinned mesh renderers get the order; other kinds keep theirs.
        if (dynamic_cast<engine::ParticleSystemRenderer*>(r.get()) ||
            dynamic_cast<engine::SkinnedMeshRenderer*>(r.get()))
            r->SetSortingOrder(order);
    }
}

void FXController::PlayAnim(engine::GameObject* obj, const std::string& clipName, bool isCrossFade) {
    if (!obj) return;
    engine::Ref<engine::Animation> a = obj->GetComponent<engine::Animation>();
    // An object without an Animation component is left alone, with no message.
    if (!a) return;
    if (isCrossFade)
        a->CrossFade(clipName);
    else
        a->Play(clipName);
}
