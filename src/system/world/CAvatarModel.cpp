/*
 * Shows one avatar model inside a UI widget and turns it as the user drags. setAssetName loads the
 * named asset or clones an avatar from the registry, and both paths end in CreateModel, which
 * parents the model under the widget, plays a clip requested earlier and fires the callback.
 * m_avaModel holds the current model, and m_request tells late loads from the current one. Press
 * messages start and stop the drag, and Update applies it through m_angleY.
 */
#include "system/world/CAvatarModel.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/CharacterController.h"
#include "engine/ComponentFields.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/util/Util.h"
#include "system/ui/CMonUIManager.h"
#include "system/world/AvatarEffectServices.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CAvatarManager.h"
#include "toolkit/input/UIMessage.h"

namespace {

// The preview's layer slot when the game's scenes have not named it.
constexpr int kAvatarUISlot = 27;

void EnsureAvatarUILayer() {
    if (engine::LayerNames::NameToLayer(CAvatarModel::kDefaultLayer) < 0 &&
        engine::LayerNames::LayerToName(kAvatarUISlot).empty())
        engine::LayerNames::SetLayerName(kAvatarUISlot, CAvatarModel::kDefaultLayer);
}

bool MousePlatform() {
    const engine::RuntimePlatform p = engine::Application::GetPlatform();
    return p == engine::RuntimePlatform::WindowsPlayer || p == engine::RuntimePlatform::WindowsEditor;
}

engine::SkinnedMeshRenderer* RootRenderer(engine::GameObject* model) {
    return model ? model->GetComponent<engine::SkinnedMeshRenderer>().get() : nullptr;
}

}  // namespace

void CAvatarModel::DeclareFields(engine::Fields<CAvatarModel>& f) {
    f.Field("speedRoate", &CAvatarModel::speedRoate)
        .Field("initAssetName", &CAvatarModel::initAssetName)
        .Field("canRotate", &CAvatarModel::canRotate)
        .Field("canClick", &CAvatarModel::canClick)
        .Field("targetKey", &CAvatarModel::targetKey)
        .Field("eventID", &CAvatarModel::eventID)
        .Field("efxRenderQueue", &CAvatarModel::efxRenderQueue);
}

void CAvatarModel::Awake() {
    EnsureAvatarUILayer();
    m_angleY = 180;
    // An empty name leaves the widget without a model here, whereas passing an empty name to
    // setAssetName asks for a clone.
    if (!initAssetName.empty()) setAssetName(initAssetName);
}

void CAvatarModel::OnDestroy() { ClearModel(); }

void CAvatarModel::DestroyModel() {
    if (m_avaModel) engine::GameObject::Destroy(m_avaModel);
    m_avaModel = nullptr;
}

void CAvatarModel::setAssetName(const std::string& name) {
    m_assetName = name;
    // Numbers the requests so that a late load can be recognised. If request 1 arrives after
    // request 2 was made, 1 no longer equals m_request and its copy is destroyed. The number goes
    // up before the empty-name branch, so an older load cannot replace a clone either.
    const uint64_t request = ++m_request;
    DestroyModel();
    if (name.empty()) {
        // No avatar is expected under uid 0, so GetAvatarClone falls back to the local player. It
        // returns null when there is none, and CreateModel then does nothing.
        m_avaModel = CAvatarManager::getInstance()->GetAvatarClone(0);
        CreateModel();
        return;
    }
    engine::Ref<CAvatarModel> self(this);
    CLoaderManager::GetInstance()->LoadAsyn(
        name,
        [self, request](const std::string&, engine::Ref<engine::Object> obj, const script::Value&) {
            engine::Ref<engine::GameObject> loaded = obj.As<engine::GameObject>();
            // The widget went, or a later name replaced this one: the copy is not shown.
            if (!self || !self->GetTransform() || self->m_request != request) {
                if (loaded) engine::GameObject::Destroy(loaded);
                return;
            }
            self->DestroyModel();
            self->m_avaModel = loaded;
            self->CreateModel();
        },
        true, false, script::Value(), true);
}

void CAvatarModel::CreateModel() {
    engine::GameObject* model = m_avaModel.get();
    // A failed load ends here, so the callback does not fire for it.
    if (!model) return;
    Util::ChangeLayer(model, m_layerName);
    if (auto cc = model->GetComponent<engine::CharacterController>()) engine::GameObject::Destroy(cc);
    if (AvatarEffectServices* efx = AvatarEffectServices::Quiet()) efx->RecycleEffects(model, false);
    SetSize(GetTransform()->GetLocalScale().x);

    engine::Ref<CAvatar> avatar = model->GetComponent<CAvatar>();
    if (!avatar) avatar = model->AddComponent<CAvatar>();
    // The preview turns the model itself; the movement part must not.
    if (avatar && avatar->moveMotion && !avatar->moveMotion->isTurnto) avatar->moveMotion->isTurnto = true;

    engine::Transform* t = model->GetTransform();
    // Parented without keeping the world position, then reset to the origin with unit scale, so
    // the model takes its place and size from the widget alone.
    t->SetParent(GetTransform(), false);
    t->SetLocalPosition(engine::Vector3(0, 0, 0));
    t->SetLocalScale(engine::Vector3(1, 1, 1));
    t->SetLocalRotation(engine::Quaternion::identity());
    model->SetName(kModelName);

    isActive = true;
    m_angleY = 180;
    if (m_action) {
        // Copied because Play resets m_action, and a reference into it would dangle before the
        // clip is used.
        const std::string clip = *m_action;
        Play(clip, m_ecall);
    }
    engine::Ref<CAvatarElementUpdate> merger = model->GetComponent<CAvatarElementUpdate>();
    if (!merger) merger = model->AddComponent<CAvatarElementUpdate>();
    if (merger) merger->SetAvatar(model);
    // Fired after the merger is attached, so a script can send parts from the callback itself.
    if (callback) callback(script::Value(targetKey));
    // The rotation was reset to identity above, so this applies the starting angle of 180. It
    // works on m_avaModel, which the callback may have replaced.
    ApplyTurn();
}

void CAvatarModel::setAniName(const std::string& name) {
    // Without a model there is no animator to fade; the name is not kept.
    if (!m_avaModel) return;
    if (auto animator = m_avaModel->GetComponent<engine::Animator>()) animator->CrossFade(name, kAniFade);
}

CAvatarElementUpdate* CAvatarModel::PartMerger() const {
    return m_avaModel ? m_avaModel->GetComponent<CAvatarElementUpdate>().get() : nullptr;
}

void CAvatarModel::setUpdateElement(const CAvatarElementData& data) {
    // Without a model the part is dropped, so parts should be sent once the callback has fired.
    if (CAvatarElementUpdate* merger = PartMerger()) merger->SetData(data);
}

void CAvatarModel::Play(const std::string& clip, EVENT_ELEMENT ecall) {
    // Only the latest clip and its event are kept while there is no model, and CreateModel plays
    // them when one arrives.
    if (!m_avaModel) {
        m_action = clip;
        m_ecall = std::move(ecall);
        return;
    }
    // A clip that was waiting is forgotten once another is played, so the next model does not
    // start with it.
    m_action.reset();
    m_ecall = {};
    if (CAvatar* avatar = getCavatar(); avatar && avatar->animationMotion)
        avatar->animationMotion->play(clip, std::move(ecall));
}

void CAvatarModel::SetSize(float size) {
    if (!m_avaModel) return;
    // Particles follow the widget's scale and draw above the UI's own queue;
    // the queue goes on the renderer's own copy, never the shared asset.
    for (const engine::Ref<engine::ParticleSystem>& ps :
         m_avaModel->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        if (!ps || !ps->GetGameObject()) continue;
        ps->SetScalingMode(engine::ParticleSystemScalingMode::Hierarchy);
        for (const engine::Ref<engine::Renderer>& r :
             ps->GetGameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
            if (!r || !r->GetSharedMaterial()) continue;
            if (engine::Ref<engine::Material> m = r->GetMaterial()) m->SetRenderQueue(efxRenderQueue);
        }
        ps->Play();
    }
    // The scale is made uniform. ResetSize on a widget scaled (2, 1, 1) passes 2 and leaves it at
    // (2, 2, 2).
    m_sizeScale = engine::Vector3(size, size, size);
    GetTransform()->SetLocalScale(m_sizeScale);
}

void CAvatarModel::ResetSize() { SetSize(GetTransform()->GetLocalScale().x); }

CAvatar* CAvatarModel::getCavatar() {
    if (!m_avaModel) return nullptr;
    engine::Ref<CAvatar> avatar = m_avaModel->GetComponent<CAvatar>();
    if (!avatar) avatar = m_avaModel->AddComponent<CAvatar>();
    return avatar.get();
}

void CAvatarModel::SetGameObjectLayer(engine::GameObject* go, const std::string& layerName) {
    if (!go) return;
    if (AvatarEffectServices* efx = AvatarEffectServices::Quiet()) efx->SetAlphaEffectLayer(go, layerName);
}

void CAvatarModel::SetMaterialShader(const std::string& shaderName) {
    engine::Ref<engine::Shader> shader = engine::Shader::Find(shaderName);
    // The shader is looked up before any material is touched, so an unknown name leaves the model
    // as it was. Only the renderer on the model's root is changed, not those on its children.
    if (!shader) {
        DB::LogError("can not find shader " + shaderName);
        return;
    }
    engine::SkinnedMeshRenderer* smr = RootRenderer(m_avaModel.get());
    if (!smr) return;
    for (const engine::Ref<engine::Material>& m : smr->GetMaterials())
        if (m) m->SetShader(shader);
}

void CAvatarModel::SetPlayerShader(const std::string& weaponShader, const std::string& bodyShader) {
    engine::Ref<engine::Shader> weapon = engine::Shader::Find(weaponShader);
    engine::Ref<engine::Shader> body = engine::Shader::Find(bodyShader);
    // The line names the shader that is missing.
    if (!weapon || !body) {
        DB::LogError("can not find shader " + (weapon ? bodyShader : weaponShader));
        return;
    }
    engine::SkinnedMeshRenderer* smr = RootRenderer(m_avaModel.get());
    if (!smr) return;
    for (const engine::Ref<engine::Material>& m : smr->GetMaterials()) {
        if (!m) continue;
        // The name test is case-sensitive: a material named "hero_weapon" gets the weapon shader,
        // while "hero_Weapon" gets the body shader.
        m->SetShader(m->GetName().find("weapon") != std::string::npos ? weapon : body);
    }
}

void CAvatarModel::ClearModel() {
    if (!m_avaModel) return;
    if (CAvatarElementUpdate* merger = PartMerger()) {
        // The callback is cleared before the merger is destroyed, so the merger cannot call the
        // script during teardown.
        merger->callback = {};
        engine::GameObject::Destroy(merger);
    }
    DestroyModel();
}

float CAvatarModel::DragDeltaLeftRight() {
    float dx = 0;
    if (MousePlatform()) {
        // The mouse has no delta of its own here, so it is measured from the position stored by
        // the last call. Each call uses up the movement, and a second call at the same position
        // gives 0. Touch takes the engine's delta, and only with exactly one finger down.
        const float x = engine::Input::GetMousePosition().x;
        dx = x - m_lastPointerX;
        m_lastPointerX = x;
    } else if (engine::Input::GetTouchCount() == 1) {
        dx = engine::Input::GetTouch(0).deltaPosition.x;
    }
    // A movement of half kTouchDeltaZoom gives 0.5, and larger ones are cut to 1, so one call
    // turns the model by at most speedRoate degrees.
    return std::clamp(dx / kTouchDeltaZoom, -1.0f, 1.0f);
}

void CAvatarModel::ApplyTurn() {
    // Dragging right lowers the angle. From 180, with a delta of 0.5 and a speedRoate of 10, it
    // becomes 175.
    if (m_isDrag) m_angleY -= DragDeltaLeftRight() * speedRoate;
    if (m_avaModel) m_avaModel->GetTransform()->SetLocalEulerAngles(engine::Vector3(0, m_angleY, 0));
}

void CAvatarModel::Update() {
    if (!isActive || !canRotate || !m_avaModel) return;
    if (m_isDrag)
        ApplyTurn();
    else
        m_angleY = m_avaModel->GetTransform()->GetEulerAngles().y;
}

bool CAvatarModel::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == toolkit::UIMessage::Press) {
        const bool* pressed = std::get_if<bool>(&arg);
        // A press message without a bool is reported as not handled, and the drag state stays as
        // it was.
        if (!pressed) return false;
        m_isDrag = *pressed;
        // The start position is stored at the press. Otherwise a drag that ended at x 100 and a
        // new press at x 400 would make the first step a jump of 300.
        if (m_isDrag) m_lastPointerX = engine::Input::GetMousePosition().x;
        // Releasing disables the component, so Update has no work between drags.
        SetEnabled(m_isDrag);
        return true;
    }
    if (name == toolkit::UIMessage::Click) {
        // The click counts as handled even when canClick is off; only the event is held back.
        if (canClick)
            CMonUIManager::getInstance()->sendEvent(eventID, GetGameObject(), targetKey, GetGameObject()->GetName());
        return true;
    }
    return false;
}
