#include "toolkit/layout/UIViewportFollower.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"

namespace toolkit {

void UIViewportFollower::DeclareFields(engine::Fields<UIViewportFollower>& f) {
    f.Field("sourceCamera", &UIViewportFollower::sourceCamera)
        .Field("topLeft", &UIViewportFollower::topLeft)
        .Field("bottomRight", &UIViewportFollower::bottomRight)
        .Field("fullSize", &UIViewportFollower::fullSize);
}

bool UIViewportFollower::CalculateRect(engine::Rect* out) const {
    engine::Transform* tl = topLeft.get();
    engine::Transform* br = bottomRight.get();
    if (!tl || !br) return false;
    engine::Ref<engine::Camera> src = sourceCamera;
    if (!src) src = UIKit::FindCameraForLayer(tl->GetGameObject()->GetLayer());
    if (!src) return false;
    const engine::Vector3 a = src->WorldToViewportPoint(tl->GetPosition());
    const engine::Vector3 b = src->WorldToViewportPoint(br->GetPosition());
    // Corners off the screen or crossed over give the part left on screen
    // (possibly empty), never a negative size.
    const float x0 = std::clamp(a.x, 0.0f, 1.0f), y1 = std::clamp(a.y, 0.0f, 1.0f);
    const float x1 = std::clamp(b.x, x0, 1.0f), y0 = std::clamp(b.y, 0.0f, y1);
    *out = engine::Rect::MinMaxRect(x0, y0, x1, y1);
    return true;
}

void UIViewportFollower::Apply() {
    engine::Ref<engine::Camera> cam = GetComponent<engine::Camera>();
    engine::Rect r;
    if (!cam || !CalculateRect(&r)) return;
    if (cam->GetRect() != r) cam->SetRect(r);
    // An empty rectangle draws nothing; a zero size would break the projection.
    if (fullSize > 0 && r.height > 0 && cam->GetOrthographic()) cam->SetOrthographicSize(fullSize * r.height);
}

}  // namespace toolkit
