/*
 * Turns presses that begin in a frame into physics rays and hands the hits to listeners kept in
 * one list per layer number. Update runs Pick, which asks PressPosition about each input, casts
 * the ray and walks the list of the layer that was hit; a zero vector stands for "no press" along
 * that path. Registration is static and works on the existing instance without creating one, so
 * getInstance has to come before AddListener.
 */
#include "system/world/CRayCastManager.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "system/core/scene/ManagerHost.h"
#include "toolkit/input/UICamera.h"

using engine::Vector3;

engine::Ref<CRayCastManager> CRayCastManager::g_instance;

CRayCastManager* CRayCastManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CRayCastManager::AddListener(int layer, HitListener listener) {
    CRayCastManager* self = g_instance.get();
    // The layer is below zero when a name was not found. Empty callbacks are refused here because
    // Pick calls them without a test.
    if (!self || !self->GetGameObject() || layer < 0 || !listener.callback) return;
    std::vector<HitListener>& list = self->m_ListenerDic[layer];
    for (const HitListener& l : list) {
        // The first entry of a pair stays, with its callback; the later one is dropped.
        if (l.target.raw() == listener.target.raw() && l.method == listener.method) return;
    }
    list.push_back(std::move(listener));
}

void CRayCastManager::AddListener(std::string_view layer, HitListener listener) {
    AddListener(engine::LayerNames::NameToLayer(layer), std::move(listener));
}

void CRayCastManager::RemoveListener(int layer, const engine::Object* target, std::string_view method) {
    CRayCastManager* self = g_instance.get();
    if (!self) return;
    auto it = self->m_ListenerDic.find(layer);
    if (it == self->m_ListenerDic.end()) return;
    // Raw pointers still match after the target is destroyed, so such entries can be removed too.
    std::erase_if(it->second, [&](const HitListener& l) { return l.target.raw() == target && l.method == method; });
}

void CRayCastManager::RemoveListener(std::string_view layer, const engine::Object* target, std::string_view method) {
    RemoveListener(engine::LayerNames::NameToLayer(layer), target, method);
}

Vector3 CRayCastManager::PressPosition(int index) {
    const engine::RuntimePlatform p = engine::Application::GetPlatform();
    if (p == engine::RuntimePlatform::WindowsPlayer || p == engine::RuntimePlatform::WindowsEditor) {
        return engine::Input::GetMouseButtonDown(index) ? engine::Input::GetMousePosition() : Vector3::zero();
    }
    // A touch may only be read at an index below the current count.
    if (index >= engine::Input::GetTouchCount()) return Vector3::zero();
    const engine::Touch t = engine::Input::GetTouch(index);
    return t.phase == engine::TouchPhase::Began ? Vector3(t.position.x, t.position.y, 0) : Vector3::zero();
}

bool CRayCastManager::Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) {
    return engine::Physics::Raycast(ray, hit, maxDistance, mask);
}

void CRayCastManager::Pick() {
    if (m_ListenerDic.empty()) return;
    for (int index = 0; index < kInputs; ++index) {
        const Vector3 at = PressPosition(index);
        if (at == Vector3::zero()) continue;
        engine::Ref<engine::Camera> camera = engine::Camera::GetMain();
        if (!camera || toolkit::UICamera::IsOverUI({at.x, at.y})) continue;
        if (!engine::Physics::Raycast(camera->ScreenPointToRay(at), &m_hit, rayDistance)) continue;
        if (!m_hit.gameObject) continue;
        const int layer = m_hit.gameObject->GetLayer();
        // A local copy, so a callback that changes m_hit does not alter what the next listener
        // gets.
        const engine::RaycastHit hit = m_hit;
        // Listeners may add or remove listeners: the list is looked up again
        // and its length re-read after each call.
        for (size_t i = 0;; ++i) {
            auto it = m_ListenerDic.find(layer);
            if (it == m_ListenerDic.end() || i >= it->second.size()) break;
            // Copied because the callback may grow or shrink the vector, which would leave a
            // reference dangling.
            const HitListener listener = it->second[i];
            // A listener without a target is a plain function; one whose target
            // is gone is passed over.
            if (!listener.target.raw() || listener.target) listener.callback(index + 1, hit);
        }
    }
}
