#pragma once
// The launcher screens (a plain singleton): the transition view with its
// one line of text, and three modal alerts: "ui_sure_alertWin_com" (OK and,
// when asked, Cancel), the one-button error alert
// "ui_sure_alertWin_com_err" and the window alert "ui_win_online_alert".
// Each alert exists at most once: a request while it is open is dropped
// and its callbacks never run. A button destroys its alert, then calls back
// (with none for the clicked object), so a callback may show it again.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "system/core/callbacks/Callback.h"

class CLoginManager {
public:
    // The toolkit's click callback: the clicked object (called with none).
    using ClickCallback = Callback<engine::Ref<engine::GameObject>>;

    static constexpr const char* kMask = "Container_Mask";
    static constexpr const char* kAlertContainer = "Container_Alert";
    static constexpr const char* kTransLabel = "trans_txt";
    static constexpr const char* kAlert = "ui_sure_alertWin_com";
    static constexpr const char* kAlertError = "ui_sure_alertWin_com_err";
    static constexpr const char* kWinExit = "ui_win_online_alert";
    static constexpr const char* kNotice = "ui_noticeLb";
    static constexpr const char* kOkLabel = "ui_lblOK";
    static constexpr const char* kOk = "ui_btnOk";
    static constexpr const char* kCancel = "ui_btnCancel";
    static constexpr const char* kWinExitOk = "ui_sureBtn2";

    // The transition view's template and view name; scripts may change it.
    static inline std::string ui_name = "ui_trans";
    static std::shared_ptr<CLoginManager> m_instance;
    // The first call (and the first after Destroy) creates the transition view.
    static std::shared_ptr<CLoginManager> getInstance();

    CLoginManager() = default;

    // The transition view's label, when the view is up.
    void SetTransTxt(const std::string& text);
    // Forgets the instance and removes the transition view; alerts stay.
    void Destroy();
    void ShowAlertUI(const std::string& content, const std::string& button, const ClickCallback& ok,
                     const ClickCallback& cancel);
    void ShowAlertUIError(const std::string& content, const std::string& button, const ClickCallback& callback);
    void ShowWinExitUI(const ClickCallback& ok);

    // The transition view's object under "Container_Mask", or none.
    static engine::Ref<engine::GameObject> TransView();

private:
    // Steps shared by the alerts: dropped when open; created; the button's
    // click handler replaced. False when it was not shown.
    static bool OpenAlert(const std::string& view, const std::string& container);
    static void SetLabel(const std::string& view, const std::string& object, const std::string& text);
    static engine::Ref<engine::GameObject> Object(const std::string& view, const std::string& object);
    static void OnClickDestroy(const std::string& view, const std::string& button, const ClickCallback& callback);
};
