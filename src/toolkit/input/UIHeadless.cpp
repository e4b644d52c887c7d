/*
 * Drives the UI without a real pointer or keyboard and saves what it draws as PNG files. Press,
 * Release, Drag and Key only queue steps; Update injects one of them into engine::Input per call,
 * so input takes effect over several updates. The captures draw at once and do not wait for the
 * queue, so steps still pending do not show in the picture.
 */
#include "toolkit/input/UIHeadless.h"

#include <algorithm>
#include <cmath>

#include "engine/AtomicFile.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/render/PngWriter.h"
#include "toolkit/render/UIRenderer.h"

namespace toolkit {

using engine::Vector3;

engine::Ref<UIHeadless> UIHeadless::s_driver;

// Creates the driver on first use, on an object that survives scene loads so that queued steps are
// not lost with a scene.
UIHeadless& UIHeadless::Instance() {
    if (!s_driver) {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("UIHeadless");
        engine::GameObject::DontDestroyOnLoad(go.get());
        s_driver = go->AddComponent<UIHeadless>();
    }
    return *s_driver;
}

void UIHeadless::OnDestroy() {
    // A destroyed driver is no driver: its handle would keep it and its
    // object in memory until the next call made a new one.
    if (s_driver.raw() == this) s_driver.reset();
}

void UIHeadless::Queue(Step s) {
    // Played steps are dropped once the queue runs dry, so it never grows.
    if (mNext == mSteps.size()) mSteps.clear(), mNext = 0;
    mSteps.push_back(s);
}

void UIHeadless::Press(float x, float y) { Queue({Step::Kind::Down, {x, y, 0}}); }
void UIHeadless::Release(float x, float y) { Queue({Step::Kind::Up, {x, y, 0}}); }

// Two steps, so the press and the release fall in separate updates and the UI can see the button
// held in between.
void UIHeadless::Click(float x, float y) {
    Press(x, y);
    Release(x, y);
}

void UIHeadless::Drag(float x0, float y0, float x1, float y1, int frames) {
    // At least one move is needed: zero frames would queue no move towards the end point.
    frames = std::max(1, frames);
    Press(x0, y0);
    for (int i = 1; i <= frames; ++i) {
        // Runs from 1/frames to exactly 1: from x 0 to 100 in 4 frames, the moves go to 25, 50, 75
        // and 100. With the press and the release the drag takes frames + 2 updates.
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Queue({Step::Kind::Move, {x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0}});
    }
    Release(x1, y1);
}

void UIHeadless::Key(engine::Key key) {
    Queue({Step::Kind::KeyDown, {}, key});
    Queue({Step::Kind::KeyUp, {}, key});
}

void UIHeadless::Update() {
    if (mNext >= mSteps.size()) return;
    const Step s = mSteps[mNext++];
    switch (s.kind) {
        case Step::Kind::Down:
            engine::Input::InjectMousePosition(s.at);
            engine::Input::InjectMouseButton(0, true);
            break;
        case Step::Kind::Move:
            engine::Input::InjectMousePosition(s.at);
            break;
        case Step::Kind::Up:
            engine::Input::InjectMousePosition(s.at);
            engine::Input::InjectMouseButton(0, false);
            break;
        case Step::Kind::KeyDown:
            engine::Input::InjectKeyDown(s.key);
            break;
        case Step::Kind::KeyUp:
            engine::Input::InjectKeyUp(s.key);
            break;
    }
}

namespace {

// The first UI camera drawn into a screen-sized picture.
engine::Ref<PixelTexture> Draw(engine::Camera** used) {
    for (UICamera* c : UICamera::list()) {
        engine::Camera* cam = c->cachedCamera();
        // A UI camera without an engine camera cannot render, so the next one is tried.
        if (!cam) continue;
        engine::Ref<PixelTexture> target =
            PixelTexture::Create("capture", engine::Screen::GetWidth(), engine::Screen::GetHeight());
        UIRenderer::Render(*cam, *target);
        *used = cam;
        return target;
    }
    engine::Log::Error("UIHeadless: no UI camera to capture");
    return nullptr;
}

bool Save(const PixelTexture& t, int x, int y, int w, int h, const std::string& path) {
    const std::string bytes = PngWriter::Encode(t, x, y, w, h);
    // This text is reported when the encoder returns no bytes, as Write is then never called to
    // set an error.
    std::string error = "nothing to draw";
    if (!bytes.empty() && engine::AtomicFile::Write(path, std::string_view(bytes), &error, true)) return true;
    engine::Log::Error("UIHeadless: cannot write " + path + ": " + error);
    return false;
}

}  // namespace

bool UIHeadless::Capture(const std::string& path) {
    engine::Camera* cam = nullptr;
    engine::Ref<PixelTexture> t = Draw(&cam);
    return t && Save(*t, 0, 0, t->width(), t->height(), path);
}

bool UIHeadless::CaptureObject(engine::GameObject* go, const std::string& path) {
    if (!go) {
        engine::Log::Error("UIHeadless: no object to capture");
        return false;
    }
    engine::Camera* cam = nullptr;
    engine::Ref<PixelTexture> t = Draw(&cam);
    if (!t) return false;
    // Without a reference transform the bounds are in world space, which WorldToScreenPoint
    // expects. cam is set whenever Draw returned a picture.
    const engine::Bounds b = UIKit::CalculateRelativeWidgetBounds(nullptr, go->GetTransform());
    const Vector3 a = cam->WorldToScreenPoint(b.min()), c = cam->WorldToScreenPoint(b.max());
    // Edges to the nearest pixel line: the conversion leaves them a hair off.
    auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // Sorting the corners keeps width and height from going negative if the projection swaps them.
    // Rounding matters too: an edge at 99.9998 becomes 100, where a plain cast would give 99 and
    // shift the crop by a pixel.
    const int x0 = px(std::min(a.x, c.x)), y0 = px(std::min(a.y, c.y));
    const int x1 = px(std::max(a.x, c.x)), y1 = px(std::max(a.y, c.y));
    return Save(*t, x0, y0, x1 - x0, y1 - y0, path);
}

}  // namespace toolkit
