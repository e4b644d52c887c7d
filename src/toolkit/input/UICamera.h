#pragma once
// Input for the UI: each frame, before every other Update, the first
// enabled UI camera reads the mouse and the touches, hit-tests the widgets'
// hit boxes under each point (highest depth wins) and delivers hover, press,
// click, drag and drop, select, key and text messages by name to every
// component of the object hit. A UI camera with a target texture also
// composites its panels there at render time.

#include <map>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Message.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "toolkit/render/PixelTexture.h"

namespace toolkit {

class UICamera : public engine::SwitchableComponent {
public:
    struct MouseOrTouch {
        engine::Vector2 pos, delta, totalDelta;
        engine::Ref<engine::GameObject> current, pressed, dragged, last;
        bool dragStarted = false;
        bool isMouse = false;
        float clickTime = -1;
        engine::Ref<engine::GameObject> lastClicked;
    };

    static constexpr int kMouseId = -1;
    static constexpr int kMaxNotifyDepth = 10;
    static constexpr int kExecutionOrder = -1000000;

    static const std::vector<UICamera*>& list();
    static UICamera* current;
    static MouseOrTouch* currentTouch;
    static int currentTouchID;
    static engine::Vector2 lastTouchPosition;
    static engine::Vector3 lastWorldPosition;
    static engine::Ref<engine::GameObject> hoveredObject;
    // False: nothing is delivered at all.
    static bool mNotifyToggle;
    static void ToggleNotify(bool on) { mNotifyToggle = on; }

    static engine::GameObject* selectedObject();
    // Sends OnSelect(false) to the old and OnSelect(true) to the new object.
    static void SetSelectedObject(engine::GameObject* go);
    // The one delivery point: by name to every component of go. Deliveries
    // nested more than ten deep are dropped.
    static void Notify(engine::GameObject* go, std::string_view name, const engine::MessageArg& arg = {});
    // Sees every delivery before it is made (the debug overlay, while on).
    static void (*onNotify)(engine::GameObject* go, std::string_view name, const engine::MessageArg& arg);
    static bool IsPressed(const engine::GameObject* go);
    // The topmost object under a screen point (pixels from the bottom-left),
    // over every UI camera by depth; remembers the hit's world position.
    static engine::GameObject* Raycast(engine::Vector2 screen);
    static bool IsOverUI(engine::Vector2 screen) { return Raycast(screen) != nullptr; }
    // Some mouse or touch point is over the UI now.
    static bool isOverUI();
    static bool isDragging();

    int32_t eventReceiverMask = -1;
    bool useMouse = true;
    bool useTouch = true;
    bool useKeyboard = true;
    // The mouse cursor hides itself while touches or keys drive the UI.
    bool autoHideCursor = true;
    float mouseDragThreshold = 4;
    float touchDragThreshold = 40;
    float mouseClickThreshold = 10;
    float touchClickThreshold = 40;
    // Pixels the camera's panels are composited into at render time.
    engine::Ref<PixelTexture> targetTexture;
    int renderedFrames() const { return mRendered; }

    engine::Camera* cachedCamera() const;
    int GetExecutionOrder() const override { return kExecutionOrder; }
    static void DeclareFields(engine::Fields<UICamera>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCameraRendered() override;

private:
    engine::GameObject* RaycastThis(engine::Vector2 screen, int* bestDepth, engine::Vector3* world) const;
    void ProcessMouse();
    void ProcessTouches();
    void ProcessKeys();
    void ProcessPress(MouseOrTouch& t, bool pressed, bool released, bool canceled);
    std::map<int, MouseOrTouch> mTouches;
    MouseOrTouch mMouse;
    int mRendered = 0;
};

}  // namespace toolkit
