/*
 * Keeps a camera's settings, registers it with the engine while it is enabled, and converts points
 * between world, viewport and screen space. The conversions go through viewport space: HalfExtents
 * gives the size of the view at a distance, the pixel rectangle maps it to the screen, and z
 * passes through unchanged as the distance along the view. The screen conversions and rays are
 * built from these steps. Visibility is a separate test by layer, near plane and cull distance,
 * and does not look at the sides of the view.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/Engine.h"
#include "engine/JsonFields.h"
#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// Documents give the clear flags by number (1-4) or by name.
bool ReadClearFlags(const nlohmann::json& v, CameraClearFlags& out) {
    int i = 0;
    if (JsonFields::ReadInt(v, i)) {
        // A number outside 1 to 4 is refused here and not tried as a name. out is written only
        // when the result is true, which the clearFlags setter relies on.
        if (i < 1 || i > 4) return false;
        out = static_cast<CameraClearFlags>(i);
        return true;
    }
    std::string s;
    if (!JsonFields::ReadString(v, s)) return false;
    if (s == "Skybox")
        out = CameraClearFlags::Skybox;
    else if (s == "SolidColor" || s == "Color")
        out = CameraClearFlags::SolidColor;
    else if (s == "Depth")
        out = CameraClearFlags::Depth;
    else if (s == "Nothing")
        out = CameraClearFlags::Nothing;
    else
        return false;
    return true;
}

}  // namespace

void Camera::DeclareFields(Fields<Camera>& f) {
    f.Field("depth", &Camera::m_depth, &Camera::SetDepth)
        .Field("fieldOfView", &Camera::m_fieldOfView, &Camera::SetFieldOfView)
        .Field("orthographicSize", &Camera::m_orthographicSize, &Camera::SetOrthographicSize)
        .Field("nearClipPlane", &Camera::m_near, &Camera::SetNearClipPlane)
        .Field("farClipPlane", &Camera::m_far, &Camera::SetFarClipPlane)
        .Field("orthographic", &Camera::m_orthographic, &Camera::SetOrthographic)
        .Field("cullingMask", &Camera::m_cullingMask, &Camera::SetCullingMask)
        .LayerMaskField()
        .Custom("clearFlags",
                [](Camera& c, const nlohmann::json& v) {
                    CameraClearFlags cf;
                    if (!ReadClearFlags(v, cf)) return false;
                    c.SetClearFlags(cf);
                    return true;
                })
        .Field("backgroundColor", &Camera::m_background, &Camera::SetBackgroundColor)
        .Field("rect", &Camera::m_rect, &Camera::SetRect)
        .Field("layerCullDistances", &Camera::m_layerCullDistances,
               [](Camera& c, const std::vector<float>& d) { c.SetLayerCullDistances(d); })
        .Field("layerCullSpherical", &Camera::m_layerCullSpherical);
}

// Two passes, so a tagged camera anywhere in the list wins over one that only has the name. Among
// several matches the first in the engine's list is taken, whatever its depth.
Ref<Camera> Camera::GetMain() {
    const auto& cams = Engine::Instance().LiveCameras();
    for (const auto& c : cams) {
        if (c.get() && c->IsActiveAndEnabled() && c->GetGameObject()->CompareTag("MainCamera")) return c;
    }
    for (const auto& c : cams) {
        if (c.get() && c->IsActiveAndEnabled() && c->GetGameObject()->GetName() == "Main Camera") return c;
    }
    return nullptr;
}

std::vector<Ref<Camera>> Camera::GetAllCameras() {
    std::vector<Ref<Camera>> out;
    for (const auto& c : Engine::Instance().LiveCameras()) {
        if (c.get() && c->IsActiveAndEnabled()) out.push_back(c);
    }
    // The stable sort keeps cameras of equal depth in the engine's list order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->GetDepth() < b->GetDepth(); });
    return out;
}

void Camera::OnEnable() { Engine::Instance().AddCamera(this); }
void Camera::OnDisable() { Engine::Instance().RemoveCamera(this); }

void Camera::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // clearFlags is declared through Custom, without a member pointer, so its value is copied here
    // by hand.
    if (const auto* c = dynamic_cast<const Camera*>(&source)) m_clearFlags = c->m_clearFlags;
}

Rect Camera::GetPixelRect() const {
    float w = static_cast<float>(Screen::GetWidth()), h = static_cast<float>(Screen::GetHeight());
    // A rect of {0.5, 0, 0.5, 1} on a 1920x1080 screen gives {960, 0, 960, 1080}, the right half.
    return {m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

int Camera::GetPixelWidth() const { return static_cast<int>(std::lround(GetPixelRect().width)); }
int Camera::GetPixelHeight() const { return static_cast<int>(std::lround(GetPixelRect().height)); }

float Camera::GetAspect() const {
    Rect r = GetPixelRect();
    // A rectangle without height counts as square, which avoids a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

namespace {
// Half extents of the view at distance z.
void HalfExtents(const Camera& c, float z, float& hw, float& hh) {
    if (c.GetOrthographic()) {
        hh = c.GetOrthographicSize();
    } else {
        // With 60 degrees and z = 10 the half height is 10 * tan(30°), about 5.77. Behind the
        // camera z is negative and so are both extents; an orthographic view ignores z.
        hh = z * std::tan(c.GetFieldOfView() * FloatMath::Deg2Rad * 0.5f);
    }
    hw = hh * c.GetAspect();
}

Vector3 CamPos(const Camera& c) { return c.GetTransform() ? c.GetTransform()->GetPosition() : Vector3::zero(); }
Quaternion CamRot(const Camera& c) {
    return c.GetTransform() ? c.GetTransform()->GetRotation() : Quaternion::identity();
}
}  // namespace

// Moves the point into camera space, then scales it so that the view spans 0 to 1. Orthographic
// size 5 and aspect 2 give half extents 10 and 5, so the local point (5, 2.5, 7) becomes (0.75,
// 0.75, 7).
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = Quaternion::Inverse(CamRot(*this)) * (world - CamPos(*this));
    float hw, hh;
    HalfExtents(*this, v.z, hw, hh);
    // At the eye of a perspective camera the view has no size; the center is returned in place of
    // a division by zero.
    if (hw == 0.0f || hh == 0.0f) return {0.5f, 0.5f, v.z};
    return {0.5f + 0.5f * v.x / hw, 0.5f + 0.5f * v.y / hh, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    float hw, hh;
    HalfExtents(*this, vp.z, hw, hh);
    // Undoes the viewport scaling: x = 0.75 with a half width of 10 gives 0.25 * 2 * 10 = 5.
    Vector3 local((vp.x - 0.5f) * 2.0f * hw, (vp.y - 0.5f) * 2.0f * hh, vp.z);
    return CamPos(*this) + CamRot(*this) * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = GetPixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = GetPixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 vp) const {
    Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, m_near});
    // Orthographic rays run parallel to the view direction. Perspective rays spread from the
    // camera position through the near point, so their direction has a length only when the near
    // plane is not at 0.
    if (m_orthographic) return Ray(nearPoint, CamRot(*this) * Vector3::forward());
    return Ray(nearPoint, nearPoint - CamPos(*this));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// A refused list leaves the old distances in place. Negative, infinite and NaN entries become 0,
// so {10, -1} limits layer 0 to 10 and leaves the other 31 layers at the far plane.
bool Camera::SetLayerCullDistances(const std::vector<float>& distances) {
    if (distances.size() > 32) {
        Log::Error("Camera.layerCullDistances takes 32 distances, got " + std::to_string(distances.size()));
        return false;
    }
    m_layerCullDistances.assign(32, 0.0f);
    for (size_t i = 0; i < distances.size(); ++i)
        m_layerCullDistances[i] = std::isfinite(distances[i]) && distances[i] > 0 ? distances[i] : 0.0f;
    return true;
}

float Camera::GetCullDistance(int layer) const {
    if (layer < 0 || layer > 31 || static_cast<size_t>(layer) >= m_layerCullDistances.size()) return m_far;
    const float d = m_layerCullDistances[static_cast<size_t>(layer)];
    // With the far plane at 1000, a distance of 50 gives 50, while 0 and 2000 both give 1000.
    return d > 0 && d < m_far ? d : m_far;
}

bool Camera::IsVisible(int layer, Vector3 world) const {
    // The default mask of -1 has every bit set, so it lets all 32 layers through. The range check
    // comes first because a shift by 32 or more is undefined.
    if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(m_cullingMask) & (1u << layer))) return false;
    const Vector3 local = Quaternion::Inverse(CamRot(*this)) * (world - CamPos(*this));
    if (local.z < m_near) return false;
    // The near test above uses depth in both modes; only the far limit changes. A local point (30,
    // 0, 40) lies at depth 40 but 50 away, so a layer distance of 45 draws it only when culling is
    // not spherical.
    const float reach = m_layerCullSpherical ? local.magnitude() : local.z;
    return reach <= GetCullDistance(layer);
}

}  // namespace engine
