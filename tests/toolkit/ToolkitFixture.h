#pragma once
// A UI on layer 5 of a 1280x720 screen with a 720-pixel virtual height (one
// UI unit is one screen pixel, origin at the screen's centre), one panel,
// and a message recorder that logs every message a widget receives.

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "support/SystemState.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

namespace support {

class MessageRecorder : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override {
        std::string entry = GetGameObject()->GetName() + ":" + std::string(name);
        if (auto* b = std::get_if<bool>(&arg)) entry += *b ? "(1)" : "(0)";
        if (auto* v = std::get_if<engine::Vector2>(&arg))
            entry += "(" + std::to_string(int(v->x)) + "," + std::to_string(int(v->y)) + ")";
        if (auto* g = std::get_if<engine::Ref<engine::GameObject>>(&arg); g && *g) entry += "(" + (*g)->GetName() + ")";
        if (log && name != toolkit::UIMessage::Hover && name != toolkit::UIMessage::Select) log->push_back(entry);
        return true;
    }
};

class ToolkitFixture : public SystemHarness {
protected:
    static constexpr int kLayer = 5;
    void SetUp() override {
        EngineHarness::SetUp();
        root = toolkit::UIKit::CreateUI(kLayer, 720);
        panelGo = toolkit::UIKit::AddChild(root.get());
        panelGo->SetName("Panel");
        panel = panelGo->AddComponent<toolkit::UIPanel>();
    }
    // A widget of kind T with a hit box and a recorder, centred at (x, y).
    template <typename T = toolkit::UIWidget>
    engine::Ref<T> Add(const std::string& name, float x, float y, int w, int h, int depth,
                       engine::GameObject* parent = nullptr) {
        engine::Ref<T> widget = toolkit::UIKit::AddWidget<T>(parent ? parent : panelGo.get(), depth);
        widget->GetGameObject()->SetName(name);
        widget->GetTransform()->SetLocalPosition({x, y, 0});
        widget->SetDimensions(w, h);
        widget->GetGameObject()->template AddComponent<toolkit::UIHitBox>();
        widget->GetGameObject()->template AddComponent<MessageRecorder>()->log = &messages;
        return widget;
    }
    // UI coordinates to screen pixels.
    static engine::Vector3 Screen(float x, float y) { return {x + 640, y + 360, 0}; }
    void MouseTo(float x, float y) { engine::Input::InjectMousePosition(Screen(x, y)); }
    void Touch(int finger, engine::TouchPhase phase, float x, float y) {
        engine::Touch t;
        t.fingerId = finger;
        t.phase = phase;
        t.position = {x + 640, y + 360};
        engine::Input::InjectTouch(t);
    }

    engine::GameObject* GameObject(const char* name) { return panelGo->GetTransform()->Find(name)->GetGameObject(); }

    engine::Ref<engine::GameObject> root, panelGo;
    engine::Ref<toolkit::UIPanel> panel;
    std::vector<std::string> messages;
};

}  // namespace support
