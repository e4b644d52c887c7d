#pragma once
// A camera: depth order for the render pass, culling mask, projection and the
// conversions between world, viewport and screen space. Screen space is in
// pixels from the bottom-left; z is the distance in front of the camera
// (which looks along its +Z).

#include <cstdint>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Color.h"
#include "engine/Ray.h"
#include "engine/Rect.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public SwitchableComponent {
public:
    // The enabled camera tagged "MainCamera", else the one on an object named "Main Camera".
    static Ref<Camera> GetMain();
    // Enabled cameras in depth order.
    static std::vector<Ref<Camera>> GetAllCameras();

    float GetDepth() const { return m_depth; }
    void SetDepth(float d) { m_depth = d; }
    int32_t GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(int32_t mask) { m_cullingMask = mask; }
    CameraClearFlags GetClearFlags() const { return m_clearFlags; }
    void SetClearFlags(CameraClearFlags f) { m_clearFlags = f; }
    Color GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color c) { m_background = c; }
    bool GetOrthographic() const { return m_orthographic; }
    void SetOrthographic(bool o) { m_orthographic = o; }
    float GetOrthographicSize() const { return m_orthographicSize; }  // half the view height
    void SetOrthographicSize(float s) { m_orthographicSize = s; }
    float GetFieldOfView() const { return m_fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float f) { m_fieldOfView = f; }
    float GetNearClipPlane() const { return m_near; }
    void SetNearClipPlane(float n) { m_near = n; }
    float GetFarClipPlane() const { return m_far; }
    void SetFarClipPlane(float f) { m_far = f; }
    // Normalized viewport rectangle on the screen.
    Rect GetRect() const { return m_rect; }
    void SetRect(Rect r) { m_rect = r; }
    Rect GetPixelRect() const;
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    float GetAspect() const;
    int GetRenderCount() const { return m_renderCount; }

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    // Per-layer cull distances: 32 entries, 0 meaning the far plane. Shorter
    // lists are padded with 0; longer ones are refused.
    const std::vector<float>& GetLayerCullDistances() const { return m_layerCullDistances; }
    bool SetLayerCullDistances(const std::vector<float>& distances);
    bool GetLayerCullSpherical() const { return m_layerCullSpherical; }
    void SetLayerCullSpherical(bool s) { m_layerCullSpherical = s; }
    // How far objects of the layer are drawn: its cull distance when set and
    // nearer than the far plane, else the far plane.
    float GetCullDistance(int layer) const;
    // A point on the layer is drawn: the layer is in the culling mask and the
    // point lies between the near plane and the layer's distance (along the
    // view, or from the camera when culling is spherical).
    bool IsVisible(int layer, Vector3 world) const;

    void OnEnable() override;
    void OnDisable() override;
    static void DeclareFields(Fields<Camera>& f);
    void CopyFrom(const Component& source) override;

private:
    friend class Engine;
    float m_depth = 0;
    int32_t m_cullingMask = -1;
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    Color m_background{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Rect m_rect{0, 0, 1, 1};
    int m_renderCount = 0;
    std::vector<float> m_layerCullDistances = std::vector<float>(32, 0.0f);
    bool m_layerCullSpherical = false;
};

}  // namespace engine
