/*
 * Places objects in the UI tree and answers questions about it: which camera draws a layer, which
 * depth is free, how large a group of widgets is. Layers tie this together: a camera matches when
 * its culling mask has the bit 1 << layer, a root when its own layer is equal, and Attach copies
 * the parent's layer down. The class keeps no state, so each call searches the current lists and
 * hierarchy.
 */
#include "toolkit/UIKit.h"

#include <algorithm>

#include "engine/Transform.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

void UIKit::SetLayer(GameObject* go, int layer) {
    if (!go) return;
    go->VisitHierarchy(true, [layer](GameObject& g) {
        g.SetLayer(layer);
        return true;
    });
}

// With a null parent the object is still detached and its local pose reset, but it keeps its
// layer.
void UIKit::Attach(GameObject* go, engine::Transform* parent) {
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    t->SetParent(parent, false);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    if (parent) SetLayer(go, parent->GetGameObject()->GetLayer());
}

Ref<GameObject> UIKit::AddChild(GameObject* parent, GameObject* templ) {
    Ref<GameObject> go = templ ? GameObject::Instantiate(templ) : GameObject::Create("GameObject");
    if (go && parent) Attach(go.get(), parent->GetTransform());
    return go;
}

int UIKit::CalculateNextDepth(GameObject* go) {
    // Starting at -1 makes 0 the lowest result: depths 2 and 5 give 6, while no widgets, a null
    // object or only negative depths give 0.
    int depth = -1;
    if (go)
        for (auto& w : go->GetComponentsInChildren<UIWidget>(true)) depth = std::max(depth, w->depth());
    return depth + 1;
}

UICamera* UIKit::FindUICameraForLayer(int layer) {
    for (UICamera* c : UICamera::list()) {
        engine::Camera* cam = c->cachedCamera();
        // For layer 5 the tested bit is 32, so a mask of 33 matches. The first match in the list
        // wins.
        if (cam && (cam->GetCullingMask() & (1 << layer))) return c;
    }
    return nullptr;
}

// UI cameras come first; other engine cameras are a fallback.
Ref<engine::Camera> UIKit::FindCameraForLayer(int layer) {
    if (UICamera* c = FindUICameraForLayer(layer)) return Ref<engine::Camera>(c->cachedCamera());
    for (auto& cam : engine::Camera::GetAllCameras())
        if (cam->GetCullingMask() & (1 << layer)) return cam;
    return nullptr;
}

bool UIKit::AttachToUIHierarchy(GameObject* go) {
    if (!go) return false;
    const int layer = go->GetLayer();
    engine::Transform* parent = nullptr;
    // The loop does not stop at a match, so the last root on this layer wins.
    for (UIViewRoot* r : UIViewRoot::list())
        if (r->GetGameObject()->GetLayer() == layer) parent = r->GetTransform();
    if (!parent) {
        UICamera* cam = FindUICameraForLayer(layer);
        if (cam) {
            Ref<UIViewRoot> root = cam->GetGameObject()->GetComponentInParent<UIViewRoot>();
            // A camera under a root leads to that root; without one the object goes under the
            // camera itself.
            parent = root ? root->GetTransform() : cam->GetTransform();
        }
    }
    if (!parent) return false;
    Attach(go, parent);
    return true;
}

Ref<GameObject> UIKit::CreateUI(int layer, int manualHeight) {
    Ref<GameObject> root = GameObject::Create("UI Root");
    root->SetLayer(layer);
    Ref<UIViewRoot> r = root->AddComponent<UIViewRoot>();
    r->manualHeight = manualHeight;
    // Must follow the manualHeight assignment, so that the scale is worked out from the requested
    // height.
    r->UpdateScale();
    Ref<GameObject> camGo = GameObject::Create("Camera");
    Attach(camGo.get(), root->GetTransform());
    // Must come after Attach, which sets the position to zero.
    camGo->GetTransform()->SetLocalPosition({0, 0, -100});
    Ref<engine::Camera> cam = camGo->AddComponent<engine::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1);
    cam->SetNearClipPlane(-10);
    cam->SetFarClipPlane(10);
    cam->SetCullingMask(1 << layer);
    cam->SetClearFlags(engine::CameraClearFlags::Depth);
    camGo->AddComponent<UICamera>();
    return root;
}

engine::Bounds UIKit::CalculateRelativeWidgetBounds(engine::Transform* relativeTo, engine::Transform* content) {
    return CalculateRelativeWidgetBounds(relativeTo, content, false);
}

engine::Bounds UIKit::CalculateRelativeWidgetBounds(engine::Transform* relativeTo, engine::Transform* content,
                                                    bool considerInactive) {
    bool any = false;
    Vector3 mn, mx;
    if (!content) return {};
    for (auto& w : content->GetGameObject()->GetComponentsInChildren<UIWidget>(considerInactive)) {
        // A widget not counted still lets its children count.
        if ((!considerInactive && !w->GetEnabled()) || !w->isCalculateBounds) continue;
        for (Vector3 c : w->worldCorners()) {
            if (relativeTo) c = relativeTo->InverseTransformPoint(c);
            // The first corner seeds both limits. Starting from zero would stretch the box to the
            // origin: corners from x 5 to 9 must give 5 to 9, not 0 to 9.
            mn = any ? Vector3::Min(mn, c) : c;
            mx = any ? Vector3::Max(mx, c) : c;
            any = true;
        }
    }
    // With nothing counted the box has zero size, at relativeTo's origin or at content's world
    // position.
    if (!any) return engine::Bounds(relativeTo ? Vector3::zero() : content->GetPosition(), Vector3::zero());
    engine::Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}

// Without a container, go must not be null. On false, out is left unwritten.
bool UIKit::ContainerCorners(const UIWidget* container, engine::GameObject* go, std::array<engine::Vector3, 4>* out) {
    if (container) {
        *out = container->worldCorners();
        return true;
    }
    engine::Ref<engine::Camera> cam = UIKit::FindCameraForLayer(go->GetLayer());
    if (!cam) return false;
    const float z = 0;
    (*out)[0] = cam->ViewportToWorldPoint({0, 0, z});
    (*out)[1] = cam->ViewportToWorldPoint({0, 1, z});
    (*out)[2] = cam->ViewportToWorldPoint({1, 1, z});
    (*out)[3] = cam->ViewportToWorldPoint({1, 0, z});
    return true;
}

}  // namespace toolkit
