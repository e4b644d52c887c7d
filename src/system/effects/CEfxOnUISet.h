#pragma once
// Hosts one effect template inside a view: loads it by name (never from the
// effect pool), scales it for the UI, keeps its render queue in step with a
// widget's draw call so it draws in its place among the widgets, turns a
// touch on it into a script event and reports once when it has finished.

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/RaycastHit.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "toolkit/widgets/UIWidget.h"

namespace engine {
template <typename T>
class Fields;
}

class FXController;

class CEfxOnUISet : public engine::SwitchableComponent {
public:
    static constexpr const char* kRootName = "ui_efxObj";
    // The UI effects' unit: a scale of 1 is 360 world units of the view.
    static constexpr float kUnitScale = 360;
    static constexpr float kTouchRayLength = 5000;

    CEfxOnUISet();
    ~CEfxOnUISet() override;

    float exfScale = 1;
    int32_t renderQueue = 3500;
    bool canClick = false;
    std::string targetKey;
    std::string eventID;
    std::string finshEventID;
    bool IsSharedMat = true;
    EVENT_VOID onLoadFinish;
    EVENT_ELEMENT onLoadFinishThis;
    float preScaleValue = 1;
    int32_t preRenderQ = 0;
    bool isOnLoadExf = false;
    float preScaleFactor = 1;
    std::string m_assetName;
    std::string m_layerName = "avatarUI";
    engine::Ref<engine::GameObject> m_GO;
    engine::RaycastHit hit;
    engine::Vector3 tmpPos;
    engine::Ref<FXController> fXController;
    bool isSend = false;
    bool isLoading = false;
    engine::Ref<toolkit::UIWidget> widget;
    bool isByWidgetRefresh = false;
    bool IsUIEffect = false;

    const std::string& GetAssetName() const { return m_assetName; }
    void SetAssetName(const std::string& value);
    const std::string& GetLayerName() const { return m_layerName; }
    void SetLayerName(const std::string& value) { m_layerName = value; }
    engine::GameObject* efxObj() const { return m_GO.get(); }

    void SetEfx(engine::Ref<engine::GameObject> obj);
    void LoadResourceAsset(const std::string& name);
    void clearEfx();
    void setEfxActive(bool show, bool isRefreshRenderQ);
    void SetRenderQueue(int32_t queue);
    void SetSortOrder(int32_t order);
    void ForceScaleEfx(float scale);

    void InitEfx();
    void OnHandleChange();
    void WidgetSetRQ();

    // Whether a handler listens to the widget's draw call now.
    bool IsWatchingWidget() const { return m_watchId != 0; }

    static void DeclareFields(engine::Fields<CEfxOnUISet>& f);

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void LoadFinish(const std::string& assetName, engine::Ref<engine::Object> obj);
    void ScheduleWidgetStep(int32_t frames);
    void WatchWidget();
    void UnwatchWidget();
    void ScaleParticles(engine::GameObject* root);
    void TouchTest();

    // The widget the render handler sits on, and its id (0: none). One
    // handler per component, whatever the number of scale steps.
    engine::Ref<toolkit::UIWidget> m_watched;
    int m_watchId = 0;
    // Set when disabling took the handler off, so enabling puts it back.
    bool m_rewatch = false;
};
