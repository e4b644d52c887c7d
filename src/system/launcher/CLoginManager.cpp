/*
 * Shows the launcher's transition view and its two alerts, and turns button clicks into callbacks.
 * Each alert keeps its view, texts and callbacks in members from showing to click, and an empty
 * view reference means that no such alert is open. The error alert replaces an open one, while the
 * other alert drops a second request.
 */
#include "system/launcher/CLoginManager.h"

#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"

engine::Ref<engine::GameObject> CLoginManager::UnderMask(const std::string& name) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    engine::Ref<engine::GameObject> parent = CCamera::getInstance() ? CCamera::getInstance()->uiMask : nullptr;
    if (!parent) parent = engine::GameObject::Find("Container_Mask");
    if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
    return go;
}

CLoginManager* CLoginManager::getInstance() {
    static CLoginManager manager;
    // The view is made again whenever the reference is empty, not just on the first call.
    if (!manager.m_trans) manager.m_trans = UnderMask("ui_trans");
    return &manager;
}

void CLoginManager::SetTransTxt(const std::string& text) { m_transTxt = text; }

void CLoginManager::ShowAlertUIError(const std::string& content, const std::string& button,
                                     const EVENT_VOID& callback) {
    if (m_alert) engine::GameObject::Destroy(m_alert);
    m_alert = UnderMask("ui_sure_alertWin_com_err");
    m_alertContent = content;
    m_alertButton = button;
    m_alertCallback = callback;
    ++alertCount;
    DB::LogWarning("CLoginManager alert: " + content);
}

void CLoginManager::ClickAlert() {
    if (!m_alert) return;
    engine::GameObject::Destroy(m_alert);
    m_alert.reset();
    // The callback leaves the member before it runs, so it may open a new alert: clearing
    // afterwards would wipe the callback of that new alert.
    EVENT_VOID cb = std::move(m_alertCallback);
    m_alertCallback.Clear();
    if (cb) cb();
}

void CLoginManager::ShowAlertUI(const std::string& content, const std::string& button, const EVENT_VOID& ok,
                                const EVENT_VOID& cancel) {
    if (m_alertUI) return;
    m_alertUI = UnderMask("ui_sure_alertWin_com");
    m_alertUIContent = content;
    m_alertUIButton = button;
    m_alertUIHasCancel = static_cast<bool>(cancel);
    m_alertUIOk = ok;
    m_alertUICancel = cancel;
    ++alertUICount;
    DB::LogWarning("CLoginManager alert: " + content);
}

void CLoginManager::ClickAlertUIOk() {
    if (!m_alertUI) return;
    engine::GameObject::Destroy(m_alertUI);
    m_alertUI.reset();
    EVENT_VOID cb = std::move(m_alertUIOk);
    m_alertUIOk.Clear();
    m_alertUICancel.Clear();
    if (cb) cb();
}

void CLoginManager::ClickAlertUICancel() {
    // Without a cancel callback there is no button to click, so the call leaves the alert open.
    if (!m_alertUI || !m_alertUIHasCancel) return;
    engine::GameObject::Destroy(m_alertUI);
    m_alertUI.reset();
    EVENT_VOID cb = std::move(m_alertUICancel);
    m_alertUIOk.Clear();
    m_alertUICancel.Clear();
    if (cb) cb();
}
