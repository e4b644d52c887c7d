#include "system/launcher/screens/CLoginManager.h"

#include <utility>

#include "engine/ConsoleLevels.h"
#include "system/core/log/DB.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/input/UIEventSink.h"
#include "toolkit/text/UILabel.h"

std::shared_ptr<CLoginManager> CLoginManager::m_instance;

namespace {
std::shared_ptr<CMonUIManager> Views() { return CMonUIManager::getInstance(); }
}  // namespace

std::shared_ptr<CLoginManager> CLoginManager::getInstance() {
    if (m_instance) return m_instance;
    m_instance = std::make_shared<CLoginManager>();
    {
        // The transition view only decorates start-up; a game without it
        // starts all the same, so its absence (logged as an error) is the
        // client's own detail on the console.
        engine::ConsoleLevels::Detail detail;
        Views()->createUISync(ui_name, ui_name, kMask, "", "");
    }
    if (engine::Ref<engine::GameObject> view = Views()->getGameObject(ui_name, ui_name))
        view->GetTransform()->SetLocalPosition({0, 0, 1000});
    return m_instance;
}

engine::Ref<engine::GameObject> CLoginManager::TransView() {
    // The registered view first: a view destroyed in this frame stays below
    // the container, under the same name, until the frame ends.
    engine::Ref<engine::GameObject> view = Views()->getGameObject(ui_name, ui_name);
    engine::GameObject* parent = view ? view->GetParentObject() : nullptr;
    if (parent && parent->GetName() == kMask) return view;
    return Views()->getGameObject(ui_name, kMask);
}

void CLoginManager::SetTransTxt(const std::string& text) {
    engine::Ref<engine::GameObject> view = TransView();
    if (!view) return;
    engine::Transform* t = view->GetTransform()->Find(kTransLabel);
    if (!t) return;
    if (engine::Ref<toolkit::UILabel> label = t->GetGameObject()->GetComponent<toolkit::UILabel>())
        label->SetText(text);
}

void CLoginManager::Destroy() {
    // The caller may hold the last reference through m_instance itself.
    std::shared_ptr<CLoginManager> keep = std::exchange(m_instance, nullptr);
    Views()->closeUI(ui_name, "", "");
    Views()->destoryUI(ui_name, "", "");
}

engine::Ref<engine::GameObject> CLoginManager::Object(const std::string& view, const std::string& object) {
    return Views()->getGameObject(object, view);
}

void CLoginManager::SetLabel(const std::string& view, const std::string& object, const std::string& text) {
    engine::Ref<engine::GameObject> go = Object(view, object);
    if (!go) return;
    if (engine::Ref<toolkit::UILabel> label = go->GetComponent<toolkit::UILabel>()) label->SetText(text);
}

bool CLoginManager::OpenAlert(const std::string& view, const std::string& container) {
    if (Views()->getGameObject(view, view)) return false;  // open already: dropped
    Views()->createUISync(view, view, container, "", "");
    return static_cast<bool>(Views()->getGameObject(view, view));
}

void CLoginManager::OnClickDestroy(const std::string& view, const std::string& button, const ClickCallback& callback) {
    engine::Ref<engine::GameObject> go = Object(view, button);
    if (!go) return;
    // The button lives and dies with this showing of the alert; a second
    // click delivered before it is gone calls back no more.
    auto fired = std::make_shared<bool>(false);
    toolkit::UIEventSink::Get(go.get())->onClick = [view, callback, fired](engine::GameObject*) {
        if (*fired) return;
        *fired = true;
        Views()->destoryUI(view, "", "");
        if (callback) callback(nullptr);
    };
}

void CLoginManager::ShowAlertUI(const std::string& content, const std::string& button, const ClickCallback& ok,
                                const ClickCallback& cancel) {
    if (!OpenAlert(kAlert, kMask)) return;
    {
        // An alert waits for the player: the console says what it asks even
        // while start-up's own lines are kept back.
        engine::ConsoleLevels::Detail said(false);
        DB::Log("ShowAlertUI: " + content);
    }
    SetLabel(kAlert, kNotice, content);
    SetLabel(kAlert, kOkLabel, button);
    OnClickDestroy(kAlert, kOk, ok);
    const bool twoButtons = static_cast<bool>(cancel);
    if (engine::Ref<engine::GameObject> okButton = Object(kAlert, kOk))
        okButton->GetTransform()->SetLocalPosition({twoButtons ? 135.0f : 0.0f, -130, 0});
    OnClickDestroy(kAlert, kCancel, cancel);
    if (engine::Ref<engine::GameObject> cancelButton = Object(kAlert, kCancel)) cancelButton->SetActive(twoButtons);
}

void CLoginManager::ShowAlertUIError(const std::string& content, const std::string& button,
                                     const ClickCallback& callback) {
    if (!OpenAlert(kAlertError, kMask)) return;
    {
        engine::ConsoleLevels::Detail said(false);  // as ShowAlertUI's
        DB::Log("ShowAlertUIError: " + content);
    }
    SetLabel(kAlertError, kNotice, content);
    SetLabel(kAlertError, kOkLabel, button);
    OnClickDestroy(kAlertError, kOk, callback);
}

void CLoginManager::ShowWinExitUI(const ClickCallback& ok) {
    if (!OpenAlert(kWinExit, kAlertContainer)) return;
    OnClickDestroy(kWinExit, kWinExitOk, ok);
}
