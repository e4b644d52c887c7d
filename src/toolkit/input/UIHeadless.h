#pragma once
// Drives the UI without a screen or a hand: presses, drags and keys queued
// as input the engine reads, one step a frame, so each goes through the UI
// camera's real hit test; and pictures of what the UI camera draws, written
// as PNG files. Screen coordinates are pixels from the bottom-left corner.

#include <string>
#include <vector>

#include "engine/Key.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

namespace toolkit {

class UIHeadless : public engine::SwitchableComponent {
public:
    // The driver, made on first use on an object of its own that survives
    // scene loads.
    static UIHeadless& Instance();

    void Press(float x, float y);
    void Release(float x, float y);
    void Click(float x, float y);
    // Down at the start, `frames` moves along the line, up at the end.
    void Drag(float x0, float y0, float x1, float y1, int frames);
    void Key(engine::Key key);
    // Steps not yet played.
    int pending() const { return static_cast<int>(mSteps.size() - mNext); }

    // The first UI camera's picture as it draws now, the whole screen or the
    // screen rectangle of an object's widgets; false (and a log line) when
    // there is no UI camera, nothing to draw or the file cannot be written.
    static bool Capture(const std::string& path);
    static bool CaptureObject(engine::GameObject* go, const std::string& path);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ref<UIHeadless> s_driver;
    struct Step {
        enum class Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        engine::Vector3 at;
        engine::Key key = engine::Key::None;
    };
    void Queue(Step s);
    std::vector<Step> mSteps;
    size_t mNext = 0;
};

}  // namespace toolkit
