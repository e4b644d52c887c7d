/*
 * Turns mouse, touch and key input into messages for the objects under the pointer or selected.
 * The camera at the front of the shared list reads the input in Update; it finds the object with
 * Raycast, which tries cameras from the highest depth down, and hands the pointer's state to
 * ProcessPress. That method tells press, drag, click and drop apart and sends them through Notify.
 * Hover, selection and the last positions are static and shared between cameras, while mouse and
 * touch states belong to the camera that read them.
 */
#include "toolkit/input/UICamera.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/input/UIWorldCache.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIRenderer.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

using engine::GameObject;
using engine::Input;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

UICamera* UICamera::current = nullptr;
// Set by ProcessPress and null again at the end of Update, so it is meant to be read while a
// message is being delivered.
UICamera::MouseOrTouch* UICamera::currentTouch = nullptr;
int UICamera::currentTouchID = kMouseId;
Vector2 UICamera::lastTouchPosition;
Vector3 UICamera::lastWorldPosition;
Ref<GameObject> UICamera::hoveredObject;
bool UICamera::mNotifyToggle = true;
void (*UICamera::onNotify)(GameObject*, std::string_view, const engine::MessageArg&) = nullptr;

namespace {
// Order matters: the front entry reads the input, and cameras of equal depth are tried in this
// order.
std::vector<UICamera*>& Cameras() {
    static std::vector<UICamera*> cams;
    return cams;
}
Ref<GameObject>& Selected() {
    static Ref<GameObject> sel;
    return sel;
}
// Counts messages delivered from inside one another, so handlers that keep notifying are stopped
// at kMaxNotifyDepth.
int g_notifyDepth = 0;

constexpr float kEdgeSlack = 1e-3f;

// The region holds its centre in x, y and its full size in z, w: with (0, 0, 200, 100) a point at
// x 100 is inside and one at 101 is not. A point that cannot be mapped onto the panel's plane
// counts as clipped.
bool InsideClip(const UIPanel& p, Vector3 world) {
    if (p.clipping() == UIPanel::Clipping::None) return true;
    float x, y;
    if (!UIWorldCache::ToPlane(p.GetTransform(), world, &x, &y)) return false;
    const engine::Vector4 r = p.finalClipRegion();
    return std::fabs(x - r.x) <= r.z / 2 + kEdgeSlack && std::fabs(y - r.y) <= r.w / 2 + kEdgeSlack;
}
constexpr float kDoubleClickTime = 0.25f;
}  // namespace

const std::vector<UICamera*>& UICamera::list() { return Cameras(); }

engine::Camera* UICamera::cachedCamera() const { return GetComponent<engine::Camera>().get(); }

GameObject* UICamera::selectedObject() { return Selected().get(); }

// The new selection is stored before either message goes out, so handlers that ask already see it,
// and selecting it again returns at once. The local reference holds the old object until its
// message is sent.
void UICamera::SetSelectedObject(GameObject* go) {
    if (Selected().get() == go) return;
    Ref<GameObject> old = Selected();
    Selected() = Ref<GameObject>(go);
    if (old) Notify(old.get(), UIMessage::Select, false);
    if (go) Notify(go, UIMessage::Select, true);
}

void UICamera::Notify(GameObject* go, std::string_view name, const engine::MessageArg& arg) {
    // A null target, too deep a nesting or a switched-off toggle drops the message without an
    // error, which is why callers pass pointers on unchecked.
    if (!go || g_notifyDepth >= kMaxNotifyDepth || !mNotifyToggle) return;
    if (onNotify) onNotify(go, name, arg);
    ++g_notifyDepth;
    try {
        go->SendMessage(name, arg);
    } catch (...) {
        // Without this a throwing handler would leave the count raised, and after enough throws no
        // message would get out.
        --g_notifyDepth;
        throw;
    }
    --g_notifyDepth;
}

bool UICamera::IsPressed(const GameObject* go) {
    if (!go) return false;
    for (UICamera* c : Cameras()) {
        if (c->mMouse.pressed.get() == go) return true;
        for (auto& [id, t] : c->mTouches)
            if (t.pressed.get() == go) return true;
    }
    return false;
}

bool UICamera::isOverUI() {
    for (UICamera* c : Cameras()) {
        if (c->mMouse.current) return true;
        for (auto& [id, t] : c->mTouches)
            if (t.current) return true;
    }
    return false;
}

bool UICamera::isDragging() {
    for (UICamera* c : Cameras()) {
        if (c->mMouse.dragStarted) return true;
        for (auto& [id, t] : c->mTouches)
            if (t.dragStarted) return true;
    }
    return false;
}

// Returns the hit with the highest raycast depth; on a tie the box earlier in the list stays.
// bestDepth and world are written only on a hit.
GameObject* UICamera::RaycastThis(Vector2 screen, int* bestDepth, Vector3* world) const {
    engine::Camera* cam = cachedCamera();
    if (!cam || !cam->GetEnabled()) return nullptr;
    const engine::Rect px = cam->GetPixelRect();
    if (screen.x < px.xMin() || screen.y < px.yMin() || screen.x > px.xMax() || screen.y > px.yMax()) return nullptr;
    const engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    // A layer must be both drawn by the camera and open to events to be hit.
    const int32_t mask = cam->GetCullingMask() & eventReceiverMask;
    GameObject* best = nullptr;
    for (UIHitBox* box : UIHitBox::list()) {
        GameObject* go = box->GetGameObject();
        if (!box->IsActiveAndEnabled() || !(mask & (1 << go->GetLayer()))) continue;
        // The plane and the rectangle first: most boxes are not under the
        // point, and they need neither their depth nor their panel read.
        // World placements are cached until a transform changes.
        float lx, ly;
        Vector3 hit;
        const UIWorldCache::Placement& place = UIWorldCache::Get(go->GetTransform(), box->placementHandle());
        if (!UIWorldCache::HitPlane(place, ray.origin, ray.direction, &lx, &ly, &hit)) continue;
        UIWidget* w = box->widget();
        float x0, y0, x1, y1;
        box->GetLocalRect(w, &x0, &y0, &x1, &y1);
        // Edges take a hair of slack, so a point on the edge two widgets share
        // hits one of them whatever the rounding of the placement.
        constexpr float e = kEdgeSlack;
        if (lx < x0 - e || lx > x1 + e || ly < y0 - e || ly > y1 + e) continue;
        // A box without a widget has depth 0 and skips the clip and alpha tests.
        const int d = w ? w->raycastDepth() : 0;
        // The cheap depth test comes before the clip test, which has to map the point onto the
        // panel's plane.
        if (best && d <= *bestDepth) continue;
        // Clipped away parts of a scrolled list are not hit.
        if (w && w->panel() && !InsideClip(*w->panel(), hit)) continue;
        if (w && w->finalAlpha() <= 0.001f) continue;
        best = go;
        *bestDepth = d;
        *world = hit;
    }
    return best;
}

// The first camera with a hit wins, so widget depths are not compared between cameras.
// lastWorldPosition changes only on a hit.
GameObject* UICamera::Raycast(Vector2 screen) {
    // Cameras drawn later (higher depth) are on top and hit first; equal
    // depths keep their list order. This runs every frame for the mouse: the
    // usual few cameras are ordered on the stack by an insertion sort (stable,
    // and unlike std::stable_sort it takes no temporary buffer).
    const std::vector<UICamera*>& all = Cameras();
    constexpr size_t kInline = 8;
    UICamera* inlineCams[kInline];
    std::vector<UICamera*> heapCams;
    UICamera** cams = inlineCams;
    if (all.size() > kInline) {
        heapCams.resize(all.size());
        cams = heapCams.data();
    }
    const size_t n = all.size();
    auto depthOf = [](UICamera* c) {
        engine::Camera* cam = c->cachedCamera();
        return cam ? cam->GetDepth() : 0;
    };
    for (size_t i = 0; i < n; ++i) {
        UICamera* c = all[i];
        const auto d = depthOf(c);
        size_t j = i;
        // The strict comparison keeps ties in list order: cameras A, B, C with depths 0, 5, 5
        // become B, C, A.
        for (; j > 0 && depthOf(cams[j - 1]) < d; --j) cams[j] = cams[j - 1];
        cams[j] = c;
    }
    for (size_t i = 0; i < n; ++i) {
        UICamera* c = cams[i];
        int depth = INT_MIN;
        Vector3 world;
        if (GameObject* go = c->RaycastThis(screen, &depth, &world)) {
            lastWorldPosition = world;
            return go;
        }
    }
    return nullptr;
}

void UICamera::ProcessPress(MouseOrTouch& t, bool pressed, bool released, bool canceled) {
    currentTouch = &t;
    const float dragThreshold = t.isMouse ? mouseDragThreshold : touchDragThreshold;
    const float clickThreshold = t.isMouse ? mouseClickThreshold : touchClickThreshold;
    if (pressed) {
        t.pressed = t.current;
        t.dragged = t.current;
        t.last = t.current;
        t.dragStarted = false;
        t.totalDelta = {};
        Notify(t.pressed.get(), UIMessage::Press, true);
        // A press on empty space passes null here and so clears the selection.
        SetSelectedObject(t.pressed.get());
    } else if (t.pressed && t.delta.sqrMagnitude() > 0.0f) {
        // Movement adds up as a vector, so 3 right and then 3 left counts as 0 towards the
        // thresholds.
        t.totalDelta += t.delta;
        // Once started, a drag stays one until release, even if the pointer returns to where it
        // began.
        if (!t.dragStarted && t.totalDelta.magnitude() > dragThreshold) {
            t.dragStarted = true;
            Notify(t.dragged.get(), UIMessage::DragStart);
        }
        if (t.dragStarted) {
            // The object left is told before the one entered, and last moves on afterwards, so a
            // change is reported once.
            if (t.last != t.current) {
                Notify(t.last.get(), UIMessage::DragOut, t.dragged);
                Notify(t.current.get(), UIMessage::DragOver, t.dragged);
                t.last = t.current;
            }
            Notify(t.dragged.get(), UIMessage::Drag, t.delta);
        }
    }
    if (!released) return;
    Ref<GameObject> pressedGo = t.pressed, dragged = t.dragged;
    const bool wasDrag = t.dragStarted;
    // Cleared before the release messages go out, so a handler that calls IsPressed or isDragging
    // already finds this pointer free. The copies above still hold both objects for those
    // messages.
    t.pressed = t.dragged = t.last = nullptr;
    t.dragStarted = false;
    if (!pressedGo) return;
    if (wasDrag) Notify(dragged.get(), UIMessage::DragEnd);
    Notify(pressedGo.get(), UIMessage::Press, false);
    // A cancelled touch still sends its drag end and release, so the object is not left pressed,
    // but it makes no click or drop.
    if (canceled) return;
    if (!wasDrag && t.current == pressedGo && t.totalDelta.magnitude() <= clickThreshold) {
        const float now = engine::Time::GetUnscaledTime();
        // A clickTime of -1 means no click is waiting for a second. Clicks on one object at 1.00,
        // 1.20 and 1.35 give a double click at 1.20, which stores -1, so the click at 1.35 starts
        // afresh.
        const bool dbl = t.lastClicked == pressedGo && t.clickTime >= 0 && now - t.clickTime < kDoubleClickTime;
        Notify(pressedGo.get(), UIMessage::Click);
        if (dbl) Notify(pressedGo.get(), UIMessage::DoubleClick);
        t.clickTime = dbl ? -1.0f : now;
        t.lastClicked = pressedGo;
    } else if (wasDrag && t.current) {
        Notify(t.current.get(), UIMessage::Drop, dragged);
    }
}

void UICamera::ProcessMouse() {
    const Vector3 mp = Input::GetMousePosition();
    const Vector2 pos(mp.x, mp.y);
    MouseOrTouch& m = mMouse;
    m.isMouse = true;
    m.delta = pos - m.pos;
    m.pos = pos;
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    m.current = Ref<GameObject>(Raycast(pos));
    lastTouchPosition = pos;
    currentTouchID = kMouseId;
    // Hover follows the mouse while no button is held.
    if (!Input::GetMouseButton(0) && !up && hoveredObject != m.current) {
        // The frame of the release does not get here either, so hover catches up in a later frame,
        // after the release messages.
        Ref<GameObject> old = hoveredObject;
        hoveredObject = m.current;
        if (old) Notify(old.get(), UIMessage::Hover, false);
        if (hoveredObject) Notify(hoveredObject.get(), UIMessage::Hover, true);
    }
    if (down && up) {
        // Down and up within one frame: a whole tap.
        ProcessPress(m, true, false, false);
        ProcessPress(m, false, true, false);
    } else {
        ProcessPress(m, down, up, false);
    }
    const Vector2 scroll = Input::GetMouseScrollDelta();
    if (scroll.y != 0 && m.current) Notify(m.current.get(), UIMessage::Scroll, scroll.y);
}

void UICamera::ProcessTouches() {
    const int n = Input::GetTouchCount();
    for (int i = 0; i < n; ++i) {
        const engine::Touch touch = Input::GetTouch(i);
        const bool began = touch.phase == engine::TouchPhase::Began;
        const bool ended = touch.phase == engine::TouchPhase::Ended;
        const bool canceled = touch.phase == engine::TouchPhase::Canceled;
        MouseOrTouch& t = mTouches[touch.fingerId];
        t.isMouse = false;
        // A finger that has just landed has no earlier position to measure from, so its first
        // delta is zero.
        t.delta = began ? Vector2() : touch.position - t.pos;
        t.pos = touch.position;
        currentTouchID = touch.fingerId;
        lastTouchPosition = touch.position;
        t.current = Ref<GameObject>(Raycast(touch.position));
        ProcessPress(t, began, ended || canceled, canceled);
        // A kept entry would go on reporting its last object to isOverUI after the finger had
        // gone.
        if (ended || canceled) mTouches.erase(touch.fingerId);
    }
}

void UICamera::ProcessKeys() {
    GameObject* sel = selectedObject();
    if (!sel) return;
    // Text goes out first, then key presses in the order of the list below; with nothing selected
    // both are dropped.
    const std::string& typed = Input::GetInputString();
    if (!typed.empty()) Notify(sel, UIMessage::TextInput, typed);
    using engine::Key;
    for (Key k : {Key::Return, Key::KeypadEnter, Key::Backspace, Key::Delete, Key::LeftArrow, Key::RightArrow,
                  Key::Escape, Key::Tab}) {
        if (Input::GetKeyDown(k)) Notify(sel, UIMessage::Key, static_cast<int>(k));
    }
}

void UICamera::Update() {
    // One camera reads the input for all of them.
    if (Cameras().empty() || Cameras().front() != this) return;
    current = this;
    // While touches are handled the mouse is not, so one frame feeds only one kind of pointer.
    if (useTouch && Input::GetTouchCount() > 0)
        ProcessTouches();
    else if (useMouse)
        ProcessMouse();
    if (useKeyboard) ProcessKeys();
    currentTouch = nullptr;
}

void UICamera::OnCameraRendered() {
    engine::Camera* cam = cachedCamera();
    if (!cam) return;
    if (targetTexture) {
        UIRenderer::Render(*cam, *targetTexture);
        ++mRendered;
    }
    // Every frame this camera draws its panels, pixels or not.
    if (UIWidget::RenderWatchers() == 0) return;
    // A copy, so that panels joining or leaving the list during NotifyRendered do not disturb the
    // loop.
    const std::vector<UIPanel*> panels = UIPanel::list();
    for (UIPanel* p : panels) {
        if (p->IsActiveAndEnabled() && (cam->GetCullingMask() & (1 << p->GetGameObject()->GetLayer())))
            p->NotifyRendered();
    }
}

void UICamera::OnEnable() {
    if (std::find(Cameras().begin(), Cameras().end(), this) == Cameras().end()) Cameras().push_back(this);
}

void UICamera::OnDisable() {
    // If the front camera leaves, the next in the list takes over the input, as Update looks at
    // the front entry each time.
    auto& l = Cameras();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (current == this) current = nullptr;
    // With no UI camera left nothing reads input: the hover and the
    // selection end, and their objects are not kept alive past a restart.
    if (l.empty()) {
        // Both are reset directly and not through Notify or SetSelectedObject, so no hover or
        // select message goes out.
        hoveredObject.reset();
        Selected().reset();
    }
}

// targetTexture is not among these fields, so CopyFrom below carries it over itself.
void UICamera::DeclareFields(engine::Fields<UICamera>& f) {
    f.Field("eventReceiverMask", &UICamera::eventReceiverMask)
        .LayerMaskField()
        .Field("useMouse", &UICamera::useMouse)
        .Field("useTouch", &UICamera::useTouch)
        .Field("useKeyboard", &UICamera::useKeyboard)
        .Field("autoHideCursor", &UICamera::autoHideCursor)
        .Field("mouseDragThreshold", &UICamera::mouseDragThreshold)
        .Field("touchDragThreshold", &UICamera::touchDragThreshold)
        .Field("mouseClickThreshold", &UICamera::mouseClickThreshold)
        .Field("touchClickThreshold", &UICamera::touchClickThreshold);
}

void UICamera::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The render target is set by code, never by a document.
    targetTexture = static_cast<const UICamera&>(source).targetTexture;
}

}  // namespace toolkit
