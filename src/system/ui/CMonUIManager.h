#pragma once
// The scripts' handle on screens. A view is a UI template in a bundle: it is
// loaded by asset name, named, parented under a container of the UI root,
// its "ui_" objects registered by name, and shown, hidden and destroyed on
// request. Also the gateway through which UI code raises events for the
// scripts' HandleEvent: queued (sendEvent, close, destroy) or at once (show,
// the end of a view load).

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Assets.h"
#include "script/Value.h"
#include "system/ui/ICViewBase.h"

class CMonUIManager : public ICViewBase {
public:
    struct UIContainer {
        static constexpr const char* GAME = "Container_Game";
        static constexpr const char* MAIN = "Container_Main";
        static constexpr const char* ALERT = "Container_Alert";
        static constexpr const char* FLOAT = "Container_Float";
        static constexpr const char* MASK = "Container_Mask";
    };

    // One pending view load; travels as the load's parameter.
    struct TOptViewData {
        std::string m_strAssestName;
        std::string m_strViewName;
        std::string m_strParentName;
        std::string m_strEventID;
        bool m_Show = true;
    };

    // The payload of every UI event, made fresh for each.
    struct TEventData {
        engine::Ref<engine::Object> m_objTarget;
        std::optional<std::string> m_strTargetKey;
        std::optional<std::string> m_strViewName;
    };

    using ObjectTable = std::unordered_map<std::string, engine::Ref<engine::GameObject>>;

    // Null until first use and after a restart.
    static std::shared_ptr<CMonUIManager> g_instance;
    static std::shared_ptr<CMonUIManager> getInstance();

    CMonUIManager();

    void createUI(const std::string& strAssestName, const std::string& strViewName, const std::string& strParentName,
                  const std::string& strEventID);
    void preLoadUI(const std::string& strAssestName, const std::string& strViewName, const std::string& strParentName,
                   const std::string& strEventID);
    void createUISync(const std::string& strAssestName, const std::string& strViewName,
                      const std::string& strParentName, const std::string& strEventID, const std::string& strPoolName);
    void showUI(const std::string& strViewName, const std::string& strParentName, const std::string& strEventID);
    void closeUI(const std::string& strViewName, const std::string& strParentName, const std::string& strEventID);
    void destoryUI(const std::string& strViewName, const std::string& strParentName, const std::string& strEventID);

    engine::Ref<engine::GameObject> getGameObject(const std::string& strViewName, const std::string& strParentName);
    engine::Ref<engine::Component> getComponent(const std::string& strViewName, const std::string& strParentName,
                                                const std::string& strCom);
    void setValue(const std::string& strViewName, const std::string& strParentName, const std::string& strCom,
                  const std::string& strPro, const script::Value& objValue);
    engine::Ref<engine::Texture2D> GetTextureByResource(const std::string& path);

    void sendEvent(const std::string& strEventID, engine::GameObject* objTarget, const std::string& strTargetKey,
                   const std::string& strViewName) override;
    // The gateway with keys that may be null (they reach the scripts as nil).
    void sendEventWith(const std::string& strEventID, engine::GameObject* objTarget,
                       std::optional<std::string> strTargetKey, std::optional<std::string> strViewName);

    // The view set-up run when a view load ends (the loaded object and its
    // TOptViewData).
    void initView(engine::Ref<engine::Object> obj, const TOptViewData& data);
    void showUInner(const std::string& strViewName, const std::string& strParentName, const std::string& strEventID,
                    bool isShow);

    // The component of that registered type name (or a base of it) on go.
    static engine::Ref<engine::Component> FindComponent(engine::GameObject* go, const std::string& typeName);

    // True while an asynchronous load of that view is under way.
    bool isLoading(const std::string& strViewName) const { return m_pending.count(strViewName) != 0; }
    engine::Transform* uiRoot() const { return m_uiRootTF.get(); }
    const std::unordered_map<std::string, ObjectTable>& pools() const { return m_uiPools; }

    engine::Ref<engine::Transform> m_uiRootTF;
    std::unordered_map<std::string, ObjectTable> m_uiPools;

private:
    void Load(const TOptViewData& data, bool isShow);
    void CancelPending(const std::string& strViewName);
    // Views whose asynchronous load is under way, with the event ids of the
    // creates asked for meanwhile: one instance per view name. A close or
    // destroy meanwhile cancels it: its result is destroyed, nothing shown.
    struct PendingLoad {
        std::vector<std::string> followUps;
        bool cancelled = false;
        bool firstCancelled = false;  // the load's own create was closed; a later create revived it
    };
    std::unordered_map<std::string, PendingLoad> m_pending;
};
