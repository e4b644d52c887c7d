/*
 * Turns press and drag messages into movement of the target. A press stores the pointer's point in
 * mLast; each drag adds the scaled difference from it to the target's local position and stores
 * the new point. PointerInParent finds these points by crossing the pointer's ray with the
 * target's plane, in the parent's space because local positions are measured there.
 */
#include "toolkit/input/UIObjectDragger.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

void UIObjectDragger::DeclareFields(engine::Fields<UIObjectDragger>& f) {
    f.Field("target", &UIObjectDragger::target).Field("dragMovement", &UIObjectDragger::dragMovement);
}

using engine::Vector3;

bool UIObjectDragger::PointerInParent(Vector3* local) const {
    UICamera* cam = UICamera::current;
    engine::Camera* c = cam ? cam->cachedCamera() : nullptr;
    if (!c || !UICamera::currentTouch) return false;
    const engine::Transform* t = Target();
    const engine::Vector2 pos = UICamera::currentTouch->pos;
    const engine::Ray ray = c->ScreenPointToRay({pos.x, pos.y, 0});
    const Vector3 n = t->GetForward();
    const float denom = Vector3::Dot(ray.direction, n);
    // A ray nearly parallel to the plane has no usable crossing.
    if (std::fabs(denom) < 1e-6f) return false;
    // Distance along the ray: from z = -10 along (0, 0, 1) to a plane at z = 0 it is 10 / 1 = 10.
    const Vector3 hit = ray.GetPoint(Vector3::Dot(t->GetPosition() - ray.origin, n) / denom);
    *local = t->GetParent() ? t->GetParent()->InverseTransformPoint(hit) : hit;
    return true;
}

bool UIObjectDragger::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!IsActiveAndEnabled()) return false;
    if (name == UIMessage::Press) {
        const bool* b = std::get_if<bool>(&arg);
        mPressed = b && *b && PointerInParent(&mLast);
        return true;
    }
    if (name == UIMessage::Drag && mPressed) {
        Vector3 now;
        // mLast stays as it was, so the next drag that hits covers the missed distance too.
        if (!PointerInParent(&now)) return true;
        const Vector3 d = Vector3::Scale(now - mLast, dragMovement);
        mLast = now;
        engine::Transform* t = Target();
        t->SetLocalPosition(t->GetLocalPosition() + d);
        return true;
    }
    return false;
}

}  // namespace toolkit
