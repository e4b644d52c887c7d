#pragma once
// The launcher's views as the client ships them: the demo's packed view
// bundles (built from demo/bundles) copied into the loader's local folder,
// a UI root "UI Root" on layer 5 of a 1280x720 screen (one UI unit a pixel,
// origin at the centre) with its five containers, the scene-object holder,
// fresh view-manager, loader and launcher singletons, and helpers that read
// the views' labels and press their buttons.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/CCamera.h"
#include "system/launcher/LauncherComponents.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/screens/CLoginManager.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/text/UILabel.h"

namespace launchertest {

inline const char* const kLauncherBundles[] = {"ui_trans", "ui_sure_alertWin_com", "ui_sure_alertWin_com_err",
                                               "ui_win_online_alert", "ui_loadSlider"};

// The packed launcher bundles where the loader finds them on the platform
// set now: the local folder, or on the Windows player (whose local folder
// lies outside the test's folders) the shipped one.
inline void InstallLauncherBundles() {
    namespace fs = std::filesystem;
    const bool windows = engine::Application::GetPlatform() == engine::RuntimePlatform::WindowsPlayer;
    const fs::path to =
        windows ? CLoader::CLoaderPath::GetABPathStreaming(true) : CLoader::CLoaderPath::GetABPathPersis();
    fs::create_directories(to);
    for (const char* name : kLauncherBundles) {
        const fs::path from = fs::path(GAME_BUNDLES_DIR) / (std::string(name) + ".ab");
        ASSERT_TRUE(fs::exists(from)) << from;
        fs::copy_file(from, to / from.filename(), fs::copy_options::overwrite_existing);
    }
}

// A UI root with its containers and the holder that finds them; the
// launcher's bundles installed. Returns the root.
inline engine::Ref<engine::GameObject> MakeLauncherUI(engine::Ref<engine::GameObject>& camera) {
    toolkit::RegisterToolkitComponents();
    RegisterLauncherComponents();
    engine::Ref<engine::GameObject> root = toolkit::UIKit::CreateUI(5, 720);
    root->SetName("UI Root");
    for (const char* c : {"Container_Game", "Container_Main", "Container_Alert", "Container_Float", "Container_Mask"})
        root->GetComponent<toolkit::UIViewRoot>()->GetContainer(c);
    camera = engine::GameObject::Create("Main Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<CCamera>();
    InstallLauncherBundles();
    return root;
}

inline engine::Ref<engine::GameObject> ViewObject(const std::string& view, const std::string& object) {
    return CMonUIManager::getInstance()->getGameObject(object, view);
}
inline bool ViewOpen(const std::string& view) { return static_cast<bool>(ViewObject(view, view)); }
// A label's text; "<none>" when the view or its label is missing.
inline std::string LabelText(const std::string& view, const std::string& object) {
    engine::Ref<engine::GameObject> go = ViewObject(view, object);
    engine::Ref<toolkit::UILabel> label = go ? go->GetComponent<toolkit::UILabel>() : nullptr;
    return label ? label->text() : "<none>";
}
// The text of the label at a path below an object; "<none>" without one.
inline std::string LabelOf(engine::GameObject* go, const std::string& path) {
    engine::Transform* t = go ? go->GetTransform()->Find(path) : nullptr;
    engine::Ref<toolkit::UILabel> label = t ? t->GetGameObject()->GetComponent<toolkit::UILabel>() : nullptr;
    return label ? label->text() : "<none>";
}
// The click the UI camera delivers, sent straight to the button.
inline bool PressButton(const std::string& view, const std::string& button) {
    engine::Ref<engine::GameObject> go = ViewObject(view, button);
    if (!go || !go->IsActiveInHierarchy()) return false;
    go->SendMessage(toolkit::UIMessage::Click, {});
    return true;
}

}  // namespace launchertest
