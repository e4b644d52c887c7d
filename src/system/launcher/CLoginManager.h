#pragma once
// The launcher screens (a plain singleton): the transition view "ui_trans"
// with its text, and the one-button error alert, both under "Container_Mask".

#include <string>

#include "engine/GameObject.h"
#include "system/core/callbacks/CallbackTypes.h"

class CLoginManager {
public:
    // The first call creates the transition view.
    static CLoginManager* getInstance();

    void SetTransTxt(const std::string& text);
    // Shows "ui_sure_alertWin_com_err"; a click closes it and calls the callback.
    void ShowAlertUIError(const std::string& content, const std::string& button, const EVENT_VOID& callback);
    // The alert's button was clicked.
    void ClickAlert();
    // Shows "ui_sure_alertWin_com" with an OK button and, when a Cancel
    // callback is given, a Cancel button. A request while it is open is
    // dropped (neither callback runs). A button closes it, then calls back.
    void ShowAlertUI(const std::string& content, const std::string& button, const EVENT_VOID& ok,
                     const EVENT_VOID& cancel);
    void ClickAlertUIOk();
    void ClickAlertUICancel();

    engine::Ref<engine::GameObject> m_trans;
    engine::Ref<engine::GameObject> m_alert;
    std::string m_transTxt;
    std::string m_alertContent;
    std::string m_alertButton;
    EVENT_VOID m_alertCallback;
    int alertCount = 0;
    engine::Ref<engine::GameObject> m_alertUI;
    std::string m_alertUIContent;
    std::string m_alertUIButton;
    bool m_alertUIHasCancel = false;
    EVENT_VOID m_alertUIOk;
    EVENT_VOID m_alertUICancel;
    int alertUICount = 0;

private:
    CLoginManager() = default;
    static engine::Ref<engine::GameObject> UnderMask(const std::string& name);
};
