/*
 * Shifts the game camera's viewport away from the notch and paints the freed strip black. Start
 * fills a table of viewport pairs for both landscape orientations, and Update applies a pair when
 * the orientation differs from the last one applied.
 */
#include "system/platform/IOSRect.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "system/core/log/DB.h"

using engine::Rect;
using engine::ScreenOrientation;

bool IOSRect::IsNotchScreen() {
    const engine::Resolution r = engine::Screen::GetCurrentResolution();
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    const float shorter = std::min(w, h);
    if (shorter <= 0.0f) return false;
    // 2436 by 1125 gives 2.17 and counts as notched; 1334 by 750 gives 1.78 and does not.
    return std::max(w, h) / shorter >= 1.98f;
}

void IOSRect::Start() {
    // The two widths add up to 1, so the viewports meet without gap or overlap.
    rectMap[ScreenOrientation::LandscapeLeft] = {Rect{0.038f, 0, 0.962f, 1}, Rect{0, 0, 0.038f, 1}};
    rectMap[ScreenOrientation::LandscapeRight] = {Rect{0, 0, 0.962f, 1}, Rect{0.962f, 0, 0.038f, 1}};
}

void IOSRect::Update() {
    if (engine::Application::IsEditor()) return;
    if (engine::Application::GetPlatform() != engine::RuntimePlatform::IPhonePlayer) return;
    if (!IsNotchScreen()) return;
    const ScreenOrientation now = engine::Screen::GetOrientation();
    auto rects = rectMap.find(now);
    // Portrait leaves the stored orientation alone, so returning to the same landscape side needs
    // no new work.
    if (rects == rectMap.end()) return;
    if (orientation == now) return;
    orientation = now;
    if (GetGameObject()) {
        if (engine::Ref<engine::Camera> own = GetGameObject()->GetComponent<engine::Camera>())
            own->SetRect(rects->second.first);
    }
    engine::Ref<engine::GameObject> strip = engine::GameObject::Find(kStripCamera);
    engine::Ref<engine::Camera> stripCamera = strip ? strip->GetComponent<engine::Camera>() : nullptr;
    if (!stripCamera) {
        strip = engine::GameObject::Create(kStripCamera);
        engine::GameObject::DontDestroyOnLoad(strip);
        stripCamera = strip->AddComponent<engine::Camera>();
        stripCamera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        stripCamera->SetBackgroundColor(engine::Color{0, 0, 0, 1});
        // With no layers to draw, the camera only clears its strip to black; depth 99 puts it
        // after cameras of lower depth.
        stripCamera->SetCullingMask(0);
        stripCamera->SetDepth(99);
    }
    stripCamera->SetRect(rects->second.second);
    DB::Log(std::string("重新设置刘海适配:") + engine::ScreenOrientationName(now));
}
