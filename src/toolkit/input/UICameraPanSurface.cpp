/*
 * Translates messages sent to a widget into calls on a UICameraPan. Start settles which pan is
 * driven, and ReceiveMessage unpacks the argument and passes it on.
 */
#include "toolkit/input/UICameraPanSurface.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/UIKit.h"
#include "toolkit/UIMath.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIAlign.h"

namespace toolkit {

void UICameraPanSurface::DeclareFields(engine::Fields<UICameraPanSurface>& f) {
    f.Field("target", &UICameraPanSurface::target);
}

using engine::Vector2;
using engine::Vector3;

// A target set beforehand wins. If the main camera is missing or has no pan, target stays empty
// and ReceiveMessage turns everything down.
void UICameraPanSurface::Start() {
    if (target) return;
    if (engine::Ref<engine::Camera> main = engine::Camera::GetMain()) target = main->GetComponent<UICameraPan>();
}

bool UICameraPanSurface::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    UICameraPan* pan = target.get();
    if (!pan) return false;
    if (name == UIMessage::Press) {
        // A release always gets through, so the camera is never left held.
        const bool* b = std::get_if<bool>(&arg);
        if (b && (!*b || IsActiveAndEnabled())) pan->Press(*b);
        return true;
    }
    // Must come after the Press branch, which lets a release through even when this component is
    // disabled.
    if (!IsActiveAndEnabled()) return false;
    if (name == UIMessage::Drag) {
        // An argument of another type is ignored, yet the message still counts as handled.
        if (const Vector2* d = std::get_if<Vector2>(&arg)) pan->Drag(*d);
        return true;
    }
    if (name == UIMessage::Scroll) {
        if (const float* f = std::get_if<float>(&arg)) pan->Scroll(*f);
        return true;
    }
    return false;
}

}  // namespace toolkit
