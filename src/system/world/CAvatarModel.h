#pragma once
// A turning 3D avatar inside the UI: the component on a widget loads an
// avatar asset by name (or copies the local player's avatar), hangs the copy
// under itself as "ui_avatar" on the UI avatar layer, turns it while the
// widget is dragged sideways, plays clips and part changes on it, draws its
// particles at the effects' render queue and raises a UI event when clicked.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/assets/CAvatarElementData.h"
#include "system/core/callbacks/CallbackTypes.h"

class CAvatar;
class CAvatarElementUpdate;

class CAvatarModel : public engine::SwitchableComponent {
public:
    static constexpr const char* kModelName = "ui_avatar";
    static constexpr const char* kDefaultLayer = "avatarUI";
    static constexpr int32_t kEfxRenderQueue = 3200;
    // Pixels of sideways drag in one frame that count as a full unit of turn
    // (the touch queries' scale); a unit turns by speedRoate degrees.
    static constexpr float kTouchDeltaZoom = 20;
    static constexpr float kAniFade = 0.2f;

    bool isActive = false;
    float speedRoate = 60;
    std::string initAssetName;
    bool canRotate = true;
    bool canClick = false;
    std::string targetKey;
    std::string eventID;
    EVENT_ELEMENT callback;
    int32_t efxRenderQueue = kEfxRenderQueue;
    bool m_isDrag = false;
    float m_angleY = 180;
    engine::Ref<engine::GameObject> m_avaModel;
    std::string m_assetName;
    std::string m_layerName = kDefaultLayer;
    std::optional<std::string> m_action;
    EVENT_ELEMENT m_ecall;
    engine::Vector3 m_sizeScale;

    // Replaces the model: empty copies the local player's avatar, any other
    // name loads that asset.
    void setAssetName(const std::string& name);
    void setAniName(const std::string& name);
    void setLayerName(const std::string& name) { m_layerName = name; }
    void setUpdateElement(const CAvatarElementData& data);

    void Play(const std::string& clip, EVENT_ELEMENT ecall = {});
    void SetSize(float size);
    void ResetSize();
    CAvatar* getCavatar();
    void SetGuangHunRenderQueue(engine::GameObject*, int32_t) {}
    // Every alpha-fade effect under the object (inactive ones included)
    // takes the layer as the one it puts its object on when played.
    void SetGameObjectLayer(engine::GameObject* go, const std::string& layerName);
    void SetMaterialShader(const std::string& shaderName);
    void SetPlayerShader(const std::string& weaponShader, const std::string& bodyShader);
    void ClearModel();

    // The horizontal drag of this frame in turn units, in [-1, 1]: the one
    // touch on phones, the mouse on PC and in the editor.
    float DragDeltaLeftRight();

    static void DeclareFields(engine::Fields<CAvatarModel>& f);
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateModel();
    void ApplyTurn();
    CAvatarElementUpdate* PartMerger() const;
    void DestroyModel();

    // Each write of assetName starts a new request; a load that completes
    // for an older one is dropped, so the model always shows the last name.
    uint64_t m_request = 0;
    float m_lastPointerX = 0;
};
