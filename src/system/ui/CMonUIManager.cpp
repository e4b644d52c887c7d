/*
 * Loads UI views through the asset loader, places them under a container and answers later lookups
 * by view and object name. An asynchronous create or preload notes the view in m_pending; when the
 * load ends, initView files the view's named objects in m_uiPools, then shows or hides it and
 * sends its event. Closing hides a view and destroying removes it, and both also cancel a load
 * still under way. Lookups try the pool first and then the tree under the UI root.
 */
#include "system/ui/CMonUIManager.h"

#include "engine/ComponentRegistry.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/LuaFunctions.h"
#include "system/ui/TargetValue.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/UISpriteAnimation.h"
#include "toolkit/tweens/UITweener.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIButtonColor.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"
#include "toolkit/widgets/UIToggle.h"
#include "toolkit/widgets/UIWidget.h"

#include <functional>
#include <map>
#include <typeindex>

using engine::GameObject;
using engine::Ref;

std::shared_ptr<CMonUIManager> CMonUIManager::g_instance;

namespace {

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// does not scan the whole name.
bool IsUIName(const std::string& name) { return name.rfind("ui_", 0) == 0; }

// Null as long as the camera holder or its uiRoot is missing; getGameObject then asks again on a
// later lookup.
engine::Transform* FindUIRoot() {
    CCamera* holder = CCamera::getInstance();
    return holder && holder->uiRoot ? holder->uiRoot->GetTransform() : nullptr;
}

// Lookups by the names the scripts use, bases included (a "UIWidget" is
// found on a sprite's object).
using Finder = std::function<Ref<engine::Component>(GameObject*)>;
template <typename T>
Finder FinderOf() {
    return [](GameObject* go) -> Ref<engine::Component> { return go->GetComponent<T>(); };
}
const std::map<std::string, Finder, std::less<>>& Finders() {
    // Built once, on the first lookup. The keys are the names scripts pass, which need not equal
    // the class: "UIGrid" finds a UIGridLayout.
    static const std::map<std::string, Finder, std::less<>> m = {
        {"Transform",
         [](GameObject* go) -> Ref<engine::Component> { return Ref<engine::Component>(go->GetTransform()); }},
        {"UIWidget", FinderOf<toolkit::UIWidget>()},
        {"UILabel", FinderOf<toolkit::UILabel>()},
        {"UISprite", FinderOf<toolkit::UISprite>()},
        {"UITexture", FinderOf<toolkit::UITexture>()},
        {"UIPanel", FinderOf<toolkit::UIPanel>()},
        {"UIButtonColor", FinderOf<toolkit::UIButtonColor>()},
        {"UIButton", FinderOf<toolkit::UIButton>()},
        {"UIToggle", FinderOf<toolkit::UIToggle>()},
        {"UIInput", FinderOf<toolkit::UIInput>()},
        {"UISlider", FinderOf<toolkit::UISlider>()},
        {"UITweener", FinderOf<toolkit::UITweener>()},
        {"UISpriteAnimation", FinderOf<toolkit::UISpriteAnimation>()},
        {"UIScrollView", FinderOf<toolkit::UIScrollView>()},
        {"UIGrid", FinderOf<toolkit::UIGridLayout>()},
    };
    return m;
}

}  // namespace

// The manager has to be owned by this shared pointer, because Load takes a weak reference from it
// to tell whether the manager is still alive when a load ends.
std::shared_ptr<CMonUIManager> CMonUIManager::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CMonUIManager>();
    return g_instance;
}

CMonUIManager::CMonUIManager() : m_uiRootTF(FindUIRoot()) {}

// ---- lookups ----

Ref<GameObject> CMonUIManager::getGameObject(const std::string& strViewName, const std::string& strParentName) {
    Ref<GameObject> found;
    // Pools are keyed by view, and a part's parent name is its view's name. ("ui_btn", "ui_bag")
    // looks for ui_btn in the table of ui_bag, while ("ui_bag", "ui_bag") gives the view's own
    // root. An empty parent makes the name its own key.
    const std::string& key = strParentName.empty() ? strViewName : strParentName;
    if (auto view = m_uiPools.find(key); view != m_uiPools.end()) {
        if (auto it = view->second.find(strViewName); it != view->second.end()) found = it->second;
    }
    if (found) return found;
    // A manager made before the scene's holder woke (or one that outlived
    // its root) looks for the root again.
    if (!m_uiRootTF) m_uiRootTF = Ref<engine::Transform>(FindUIRoot());
    if (m_uiRootTF) {
        // Covers objects that were not filed in a pool, such as the containers. An empty parent
        // searches for the name alone, otherwise for "parent/name".
        const std::string path = strParentName.empty() ? strViewName : strParentName + "/" + strViewName;
        if (engine::Transform* t = m_uiRootTF->Find(path)) return Ref<GameObject>(t->GetGameObject());
    }
    return nullptr;
}

Ref<engine::Component> CMonUIManager::FindComponent(GameObject* go, const std::string& typeName) {
    if (!go) return nullptr;
    const auto& finders = Finders();
    // The table comes first because it also matches derived classes, which the exact comparison
    // further down does not.
    if (auto it = finders.find(typeName); it != finders.end()) return it->second(go);
    // Other registered types by their exact type.
    const engine::ComponentType* type = engine::ComponentRegistry::Find(typeName);
    if (!type) return nullptr;
    for (const Ref<engine::Component>& c : go->GetAllComponents()) {
        if (!c) continue;
        // A plain reference for typeid: through the handle's operator* clang
        // warns that the call is evaluated.
        const engine::Component& component = *c;
        if (std::type_index(typeid(component)) == type->type) return c;
    }
    return nullptr;
}

Ref<engine::Component> CMonUIManager::getComponent(const std::string& strViewName, const std::string& strParentName,
                                                   const std::string& strCom) {
    Ref<GameObject> go = getGameObject(strViewName, strParentName);
    return go ? FindComponent(go.get(), strCom) : nullptr;
}

void CMonUIManager::setValue(const std::string& strViewName, const std::string& strParentName,
                             const std::string& strCom, const std::string& strPro, const script::Value& objValue) {
    // A missing object or component is passed over without a log line.
    Ref<engine::Component> c = getComponent(strViewName, strParentName, strCom);
    if (!c) return;
    TargetValue::setValue(c.get(), strCom, strPro, objValue);
}

Ref<engine::Texture2D> CMonUIManager::GetTextureByResource(const std::string& path) {
    return CLoaderManager::GetInstance()->LoadTextureByResources(path);
}

// ---- creating ----

void CMonUIManager::createUI(const std::string& strAssestName, const std::string& strViewName,
                             const std::string& strParentName, const std::string& strEventID) {
    // The view name given twice asks for the view's root. A view that already exists is only shown
    // again, with this call's event, and nothing is loaded.
    if (getGameObject(strViewName, strViewName)) {
        showUInner(strViewName, strViewName, strEventID, true);
        return;
    }
    if (auto pending = m_pending.find(strViewName); pending != m_pending.end()) {
        // Shown with the first load's instance when it arrives; a create
        // after a close wants the view after all.
        pending->second.cancelled = false;
        // One load serves all creates of a view. A create with event A followed by one with B
        // during the load gives a single instance, which sends A and then B.
        pending->second.followUps.push_back(strEventID);
        return;
    }
    Load({strAssestName, strViewName, strParentName, strEventID, true}, true);
}

void CMonUIManager::preLoadUI(const std::string& strAssestName, const std::string& strViewName,
                              const std::string& strParentName, const std::string& strEventID) {
    // Does nothing for a view that exists or is loading. A create that arrives during a preload
    // joins it as a follow-up, and that is what makes the view visible.
    if (getGameObject(strViewName, strViewName) || m_pending.count(strViewName)) return;
    Load({strAssestName, strViewName, strParentName, strEventID, false}, false);
}

void CMonUIManager::Load(const TOptViewData& data, bool isShow) {
    // Indexing creates the entry. It has to exist before the load starts, so that further creates
    // join it and initView finds it even if the result comes at once.
    m_pending[data.m_strViewName];
    // The callback may run after the manager is gone, so it holds only a weak reference and a bare
    // pointer, which is used once the reference proves to lead to this same manager.
    std::weak_ptr<CMonUIManager> weak = g_instance;
    CMonUIManager* self = this;
    EVENT_ELEMENT_LOAD done = [weak, self](const std::string&, Ref<engine::Object> obj, const script::Value& param) {
        const TOptViewData* data = param.Get<TOptViewData>();
        // A restart forgot this manager: the old load's result is dropped.
        std::shared_ptr<CMonUIManager> alive = weak.lock();
        if (!data || !alive || alive.get() != self) {
            // Nobody else would take over the loaded object, so it is destroyed here.
            if (Ref<GameObject> go = obj.As<GameObject>()) GameObject::Destroy(go);
            return;
        }
        self->initView(std::move(obj), *data);
    };
    // The request travels with the load as its parameter and comes back to the callback, which
    // reads the names and the show flag from it.
    CLoaderManager::GetInstance()->LoadAsyn(data.m_strAssestName, std::move(done), true, false,
                                            script::Value::From(data), isShow);
}

void CMonUIManager::createUISync(const std::string& strAssestName, const std::string& strViewName,
                                 const std::string& strParentName, const std::string& strEventID,
                                 const std::string& strPoolName) {
    (void)strPoolName;
    if (getGameObject(strViewName, strViewName)) {
        showUInner(strViewName, strViewName, strEventID, true);
        return;
    }
    // A synchronous create wants the view even if a close cancelled a load of it.
    if (auto pending = m_pending.find(strViewName); pending != m_pending.end()) pending->second.cancelled = false;
    // If an asynchronous load of the view is also under way, initView takes over its pending entry
    // here, so events queued by other creates go out with this instance.
    Ref<engine::Object> obj = CLoaderManager::GetInstance()->LoadSyncObject(strAssestName, true, false, true);
    initView(std::move(obj), {strAssestName, strViewName, strParentName, strEventID, true});
}

// Both kinds of load end here. The pending entry is settled first, then the object is checked,
// placed, filed and shown. Each early return destroys the object it was given, if there is one.
void CMonUIManager::initView(Ref<engine::Object> obj, const TOptViewData& data) {
    std::vector<std::string> followUps;
    std::string firstEvent = data.m_strEventID;
    if (auto pending = m_pending.find(data.m_strViewName); pending != m_pending.end()) {
        const bool cancelled = pending->second.cancelled;
        // This flag survives a later create, unlike cancelled. Create with A, close, create with
        // B: the view is shown, A is dropped and only B is sent.
        if (pending->second.firstCancelled) firstEvent.clear();
        followUps = std::move(pending->second.followUps);
        // Everything needed has been read by now, since the erase invalidates the iterator.
        // Erasing before the null check also lets a failed load be requested again.
        m_pending.erase(pending);
        if (cancelled) {
            if (Ref<GameObject> go = obj.As<GameObject>()) GameObject::Destroy(go);
            return;
        }
    }
    Ref<GameObject> go = obj.As<GameObject>();
    if (!go) {
        DB::LogError("CMonUIManager.initView go is null");
        return;
    }
    // A view that appeared meanwhile (a synchronous create) keeps its one instance.
    if (Ref<GameObject> existing = getGameObject(data.m_strViewName, data.m_strViewName); existing && existing != go) {
        GameObject::Destroy(go);
        if (data.m_Show) showUInner(data.m_strViewName, data.m_strViewName, data.m_strEventID, true);
        // Creates that joined the load still get their events, now for the instance that is kept.
        for (const std::string& id : followUps) showUInner(data.m_strViewName, data.m_strViewName, id, true);
        return;
    }
    toolkit::UIKit::AttachToUIHierarchy(go.get());
    // Path lookups under the root and event handlers go by the view name, which may differ from
    // the name of the loaded asset.
    go->SetName(data.m_strViewName);
    const std::string parentName = data.m_strParentName.empty() ? UIContainer::MAIN : data.m_strParentName;
    // The empty second name makes the container its own key, so it may be a pooled view or an
    // object under the UI root.
    Ref<GameObject> parent = getGameObject(parentName, "");
    if (!parent) {
        // Name the container looked for (the default one when none was
        // given) and the view, so a scene without containers says so.
        DB::LogError("Can not find the ui parent : " + parentName + " (view " + data.m_strViewName + ")");
        // Nothing is left behind under the UI root.
        GameObject::Destroy(go);
        return;
    }
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    ObjectTable& table = m_uiPools[data.m_strViewName];
    // The root is always reachable by its view name, "ui_" or not.
    table.try_emplace(data.m_strViewName, go);
    go->VisitHierarchy(true, [&table](GameObject& o) {
        // The first object visited keeps a name; later ones with the same name are not filed.
        // Names without the prefix can still be found by path.
        if (IsUIName(o.GetName())) table.try_emplace(o.GetName(), Ref<GameObject>(&o));
        return true;
    });
    // For a preload m_Show is false: the view is made inactive, yet its event is still sent. The
    // follow-ups after it then activate the view.
    showUInner(data.m_strViewName, data.m_strViewName, firstEvent, data.m_Show);
    for (const std::string& id : followUps) showUInner(data.m_strViewName, data.m_strViewName, id, true);
}

// ---- showing, closing, destroying ----

void CMonUIManager::showUI(const std::string& strViewName, const std::string& strParentName,
                           const std::string& strEventID) {
    showUInner(strViewName, strParentName, strEventID, true);
}

void CMonUIManager::showUInner(const std::string& strViewName, const std::string& strParentName,
                               const std::string& strEventID, bool isShow) {
    Ref<GameObject> go = getGameObject(strViewName, strParentName);
    if (!go) return;
    // The state is set before the event goes out, so the script handler sees the view already
    // shown or hidden.
    go->SetActive(isShow);
    if (strEventID.empty()) return;
    if (CLuaManager* lua = CLuaManager::getInstance()) {
        // Here the ID is an argument to the HandleEvent function, whereas sendEventWith hands the
        // ID itself to callLuaFunc.
        lua->callFunction(LuaFunctions::HandleEvent,
                          {script::Value(strEventID), script::Value::From(TEventData{go, std::string(), strViewName})});
    }
}

void CMonUIManager::closeUI(const std::string& strViewName, const std::string& strParentName,
                            const std::string& strEventID) {
    // The object may be missing, for instance while the view is still loading. The cancel and the
    // event happen all the same, with a null target in the event.
    Ref<GameObject> go = getGameObject(strViewName, strParentName);
    if (go) go->SetActive(false);
    CancelPending(strViewName);
    sendEvent(strEventID, go.get(), "", strViewName);
}

void CMonUIManager::destoryUI(const std::string& strViewName, const std::string& strParentName,
                              const std::string& strEventID) {
    Ref<GameObject> go = getGameObject(strViewName, strParentName);
    if (go) {
        // The view's whole table goes with it, so later lookups of its parts are no longer
        // answered from the pool.
        m_uiPools.erase(strViewName);
        GameObject::Destroy(go);
    }
    CancelPending(strViewName);
    sendEvent(strEventID, go.get(), "", strViewName);
}

void CMonUIManager::CancelPending(const std::string& strViewName) {
    if (auto pending = m_pending.find(strViewName); pending != m_pending.end()) {
        // The entry stays because the load cannot be recalled: initView needs the mark to destroy
        // the result, and a later create can clear cancelled to keep it. The queued events are
        // dropped for good.
        pending->second.cancelled = pending->second.firstCancelled = true;
        pending->second.followUps.clear();
    }
}

// ---- the gateway ----

void CMonUIManager::sendEvent(const std::string& strEventID, GameObject* objTarget, const std::string& strTargetKey,
                              const std::string& strViewName) {
    // Both strings are passed on as present values, even when empty. Callers that need to leave
    // one out use sendEventWith with an empty optional.
    sendEventWith(strEventID, objTarget, strTargetKey, strViewName);
}

void CMonUIManager::sendEventWith(const std::string& strEventID, GameObject* objTarget,
                                  std::optional<std::string> strTargetKey, std::optional<std::string> strViewName) {
    // An empty ID means no event is wanted, which is how close and destroy calls stay silent.
    if (strEventID.empty()) return;
    CLuaManager* lua = CLuaManager::getInstance();
    if (!lua) return;
    // A fresh record per event, held by value: one allocation.
    lua->callLuaFunc(strEventID, script::Value::From(TEventData{Ref<engine::Object>(objTarget), std::move(strTargetKey),
                                                                std::move(strViewName)}));
}
