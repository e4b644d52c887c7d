/*
 * Loads an effect object, puts it under the host's transform and keeps its scale and render queue
 * current. SetAssetName loads asynchronously and LoadResourceAsset directly; both end in SetEfx,
 * which calls InitEfx and then OnHandleChange. preScaleValue and preRenderQ remember what was last
 * applied, so resetting them to 1 and 0 is how other methods force a new pass. With a widget, the
 * queue comes from its draw call some frames later; without one, renderQueue is used as it stands.
 */
#include "system/effects/CEfxOnUISet.h"

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/CCamera.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/util/Util.h"
#include "system/effects/FXController.h"
#include "system/ui/CMonUIManager.h"
#include "system/world/InputMotion.h"

CEfxOnUISet::CEfxOnUISet() = default;
CEfxOnUISet::~CEfxOnUISet() = default;

// m_assetName is declared as a plain member, so writing it this way bypasses SetAssetName and
// starts no load.
void CEfxOnUISet::DeclareFields(engine::Fields<CEfxOnUISet>& f) {
    f.Field("exfScale", &CEfxOnUISet::exfScale)
        .Field("renderQueue", &CEfxOnUISet::renderQueue)
        .Field("canClick", &CEfxOnUISet::canClick)
        .Field("targetKey", &CEfxOnUISet::targetKey)
        .Field("eventID", &CEfxOnUISet::eventID)
        .Field("finshEventID", &CEfxOnUISet::finshEventID)
        .Field("IsSharedMat", &CEfxOnUISet::IsSharedMat)
        .Field("m_assetName", &CEfxOnUISet::m_assetName)
        .Field("m_layerName", &CEfxOnUISet::m_layerName)
        .Field("widget", &CEfxOnUISet::widget)
        .Field("isByWidgetRefresh", &CEfxOnUISet::isByWidgetRefresh)
        .Field("IsUIEffect", &CEfxOnUISet::IsUIEffect);
}

void CEfxOnUISet::SetAssetName(const std::string& value) {
    if (value == m_assetName) return;
    // Must come before the new name is stored, because clearEfx empties m_assetName.
    if (isOnLoadExf) clearEfx();
    m_assetName = value;
    if (value.empty()) return;
    isLoading = true;
    engine::Ref<CEfxOnUISet> self(this);
    CLoaderManager::GetInstance()->LoadAsyn(
        value,
        [self](const std::string& asset, engine::Ref<engine::Object> obj, const script::Value&) {
            if (self && self->GetTransform()) {
                self->LoadFinish(asset, std::move(obj));
                return;
            }
            // Nobody to show it: the copy goes rather than stay where the loader left it.
            if (engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>()) engine::GameObject::Destroy(go);
        },
        true, false, script::Value(), true);
}

// Results can arrive after the name has changed: if A is requested and then B, A's object finds
// m_assetName at B and is destroyed. The finish callbacks run even when the load gave no object.
void CEfxOnUISet::LoadFinish(const std::string& assetName, engine::Ref<engine::Object> obj) {
    if (assetName != m_assetName) {
        // A newer name replaced this request.
        if (engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>()) engine::GameObject::Destroy(go);
        return;
    }
    isSend = false;
    SetEfx(obj.As<engine::GameObject>());
    isLoading = false;
    // Has to follow SetEfx, since it replaces the scale that InitEfx has just applied.
    if (IsUIEffect && m_GO) m_GO->GetTransform()->SetLocalScale({1, 1, 1});
    if (onLoadFinish) onLoadFinish();
    if (onLoadFinishThis) onLoadFinishThis(script::Value(engine::Ref<engine::Object>(this)));
}

// Takes over the object: the previous one is destroyed unless the same object is passed again.
void CEfxOnUISet::SetEfx(engine::Ref<engine::GameObject> obj) {
    if (m_GO && m_GO != obj) engine::GameObject::Destroy(m_GO);
    m_GO = std::move(obj);
    // A new root has neither the UI scale nor the queue yet: both apply again.
    preScaleValue = 1;
    preRenderQ = 0;
    preScaleFactor = 1;
    InitEfx();
}

void CEfxOnUISet::LoadResourceAsset(const std::string& name) {
    m_assetName = name;
    if (!CLoader::AssetName::Check(name, "CEfxOnUISet.LoadResourceAsset")) return;
    engine::Ref<engine::GameObject> shipped = engine::Resources::Load<engine::GameObject>(name);
    // Works on a copy, because the loaded resource is shared and this host changes and later
    // destroys its object.
    SetEfx(shipped ? engine::GameObject::Instantiate(shipped) : engine::Ref<engine::GameObject>());
}

// Prepares the object in m_GO and starts it; without an object or an own transform it does
// nothing.
void CEfxOnUISet::InitEfx() {
    engine::Transform* own = GetTransform();
    if (!m_GO || !own) return;
    Util::ChangeLayer(m_GO.get(), m_layerName);
    fXController = m_GO->GetComponent<FXController>();
    if (!fXController) {
        fXController = m_GO->AddComponent<FXController>();
        fXController->init();
    }
    fXController->SetLayer(m_layerName);
    // Keeps the effect manager's freeEfxBuffer from destroying an effect this host owns.
    fXController->dontRecycle = true;
    fXController->playByFn(EVENT_ELEMENT());
    engine::Transform* t = m_GO->GetTransform();
    // Clears the template's own scale only when OnHandleChange is going to set one; at exfScale 1
    // the template's scale stays.
    if (exfScale != 1) t->SetLocalScale({1, 1, 1});
    t->SetParent(own, false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerAngles({0, 0, 0});
    m_GO->SetName(kRootName);
    isOnLoadExf = true;
    OnHandleChange();
}

// Hierarchy mode makes the particles follow the scale of their parent transforms, without which
// scaling the root would not resize them. Inactive children are included.
void CEfxOnUISet::ScaleParticles(engine::GameObject* root) {
    for (const auto& p : root->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        if (p) p->SetScalingMode(engine::ParticleSystemScalingMode::Hierarchy);
    }
}

void CEfxOnUISet::OnHandleChange() {
    if (!m_GO || !fXController) return;
    // On a fresh effect preScaleValue is 1, so an exfScale of 0.5 gives 0.5 * 360 = 180. Zero and
    // negative scales are ignored.
    if (preScaleValue != exfScale && exfScale > 0) {
        const float r = exfScale / preScaleValue;
        ScaleParticles(m_GO.get());
        preScaleFactor = r;
        const float s = r * kUnitScale;
        m_GO->GetTransform()->SetLocalScale({s, s, s});
        preScaleValue = exfScale;
    }
    if (renderQueue == preRenderQ) return;
    // The widget's draw call decides the queue, so preRenderQ stays as it is until WidgetSetRQ has
    // read it.
    if (widget) {
        ScheduleWidgetStep(2);
        if (isByWidgetRefresh) WatchWidget();
        return;
    }
    SetRenderQueue(renderQueue);
    preRenderQ = renderQueue;
}

void CEfxOnUISet::ScheduleWidgetStep(int32_t frames) {
    engine::Ref<CEfxOnUISet> self(this);
    TimeManager::RunAfterFrame(
        frames,
        [self](const script::Value&) {
            if (self) self->WidgetSetRQ();
        },
        script::Value());
}

// Watching the same widget again changes nothing; for another widget the old handler is removed
// first, so one handler exists at most.
void CEfxOnUISet::WatchWidget() {
    if (m_watchId != 0 && m_watched == widget) return;
    UnwatchWidget();
    if (!widget) return;
    engine::Ref<CEfxOnUISet> self(this);
    m_watched = widget;
    m_watchId = widget->AddRenderHandler([self](toolkit::UIWidget&) {
        if (self) self->ScheduleWidgetStep(3);
    });
}

void CEfxOnUISet::UnwatchWidget() {
    // Removes from m_watched, not from widget, which may have been set to another one since.
    if (m_watchId != 0 && m_watched) m_watched->RemoveRenderHandler(m_watchId);
    m_watchId = 0;
    m_watched = nullptr;
}

// Overwrites renderQueue with the draw call's value. While the widget has no draw call nothing
// changes, and only a later scheduled step tries again.
void CEfxOnUISet::WidgetSetRQ() {
    if (!GetGameObject() || !widget) return;
    const toolkit::UIBatch* dc = widget->drawCall();
    if (!dc) return;
    renderQueue = dc->renderQueue;
    // Logged when it moves, not on every render of the widget.
    if (renderQueue == preRenderQ) return;
    engine::Log::Info("widget name :" + widget->GetGameObject()->GetName() +
                      "  renderQueue :" + std::to_string(renderQueue));
    SetRenderQueue(renderQueue);
    preRenderQ = renderQueue;
}

// With IsSharedMat the shared materials are changed, which affects everything else that uses them.
// Particle renderers are handled apart because their trail has its own material.
void CEfxOnUISet::SetRenderQueue(int32_t queue) {
    if (!m_GO) return;
    for (const auto& r : m_GO->GetComponentsInChildren<engine::Renderer>(true)) {
        if (!r) continue;
        auto* ps = dynamic_cast<engine::ParticleSystemRenderer*>(r.get());
        if (ps) {
            engine::Ref<engine::Material> m = IsSharedMat ? ps->GetSharedMaterial() : ps->GetMaterial();
            if (m) m->SetRenderQueue(queue);
            if (ps->GetTrailMaterial()) ps->GetTrailMaterial()->SetRenderQueue(queue);
            continue;
        }
        const auto& mats = IsSharedMat ? r->GetSharedMaterials() : r->GetMaterials();
        for (const auto& m : mats) {
            if (m) m->SetRenderQueue(queue);
        }
    }
}

// Only particle and mesh renderers take the order; other kinds keep theirs.
void CEfxOnUISet::SetSortOrder(int32_t order) {
    if (!m_GO) return;
    for (const auto& r : m_GO->GetComponentsInChildren<engine::Renderer>(true)) {
        if (dynamic_cast<engine::ParticleSystemRenderer*>(r.get()) || dynamic_cast<engine::MeshRenderer*>(r.get()))
            r->SetSortingOrder(order);
    }
}

// Leaves preScaleValue alone, so the forced scale lasts until OnHandleChange next sees a different
// exfScale.
void CEfxOnUISet::ForceScaleEfx(float scale) {
    if (!m_GO) return;
    const float s = scale * kUnitScale;
    m_GO->GetTransform()->SetLocalScale({s, s, s});
    ScaleParticles(m_GO.get());
}

// Showing clears isSend, so the finish event can be sent again for the new run.
void CEfxOnUISet::setEfxActive(bool show, bool isRefreshRenderQ) {
    if (show) isSend = false;
    if (m_GO) {
        m_GO->SetActive(show);
        if (show && fXController) {
            fXController->SetEnabled(true);
            fXController->play();
        }
    }
    if (isRefreshRenderQ) {
        preScaleValue = 1;
        preRenderQ = 0;
        OnHandleChange();
    }
}

// Emptying the name lets the same asset be set again and makes LoadFinish discard a load still
// under way.
void CEfxOnUISet::clearEfx() {
    if (m_GO) engine::GameObject::Destroy(m_GO);
    m_GO = nullptr;
    fXController = nullptr;
    isOnLoadExf = false;
    preScaleValue = 1;
    preRenderQ = 0;
    preScaleFactor = 1;
    m_assetName.clear();
}

// Casts a ray from the UI camera against the Back2d layer alone. Only a hit on the host's own
// object counts, not one on a child.
void CEfxOnUISet::TouchTest() {
    if (eventID.empty()) return;
    CCamera* holder = CCamera::getInstance();
    engine::Camera* cam = holder ? holder->uiCamera.get() : nullptr;
    if (!cam) return;
    const int back2d = engine::LayerNames::NameToLayer("Back2d");
    // A negative index means the layer is unknown, and it must not reach the shift that builds the
    // mask.
    if (back2d < 0) return;
    const engine::Ray ray = cam->ScreenPointToRay(InputMotion::TouchPosition0());
    if (!engine::Physics::Raycast(ray, &hit, kTouchRayLength, 1 << back2d)) return;
    if (hit.gameObject.get() != GetGameObject()) return;
    CMonUIManager::getInstance()->sendEvent(eventID, GetGameObject(), targetKey, GetGameObject()->GetName());
}

void CEfxOnUISet::Update() {
    if (!isOnLoadExf) return;
    if (canClick && InputMotion::TouchInput()) TouchTest();
    if (!isSend && fXController && !fXController->IsPlay()) {
        // Set before the event goes out, so a handler that shows the effect again can rearm it.
        isSend = true;
        if (!finshEventID.empty())
            CMonUIManager::getInstance()->sendEvent(finshEventID, GetGameObject(), targetKey,
                                                    GetGameObject()->GetName());
    }
}

void CEfxOnUISet::OnEnable() {
    // Restores the handler only if OnDisable removed one and the widget settings still ask for it.
    if (m_rewatch) {
        m_rewatch = false;
        if (widget && isByWidgetRefresh) WatchWidget();
    }
}

void CEfxOnUISet::OnDisable() {
    // A hidden host follows no draw call: the handler goes with it.
    if (m_watchId != 0) m_rewatch = true;
    UnwatchWidget();
}

void CEfxOnUISet::OnDestroy() {
    UnwatchWidget();
    m_rewatch = false;
}
