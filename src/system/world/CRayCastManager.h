#pragma once
// The touch pick: a press that begins this frame (inputs 0 and 1) becomes a
// ray from the main camera, and the listeners registered for the engine
// layer of the first object hit are called with (input index + 1, the hit).
// Presses over the UI pick nothing. The avatars register themselves here.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/core/callbacks/CallbackTypes.h"

class CRayCastManager : public engine::SwitchableComponent {
public:
    static constexpr int kInputs = 2;

    // A listener is known by its target and method name: the same pair is
    // listed once. One whose target is destroyed is passed over.
    struct HitListener {
        engine::Ref<engine::Object> target;
        std::string method;
        EVENT_ELEMENT_HIT callback;
    };

    static engine::Ref<CRayCastManager> g_instance;
    // Added to the main camera's object when missing; none before there is one.
    static CRayCastManager* getInstance();

    float rayDistance = 100;
    engine::RaycastHit m_hit;
    std::map<int, std::vector<HitListener>> m_ListenerDic;

    // Nothing before the instance exists (or for a layer name the engine lacks).
    static void AddListener(int layer, HitListener listener);
    static void AddListener(std::string_view layer, HitListener listener);
    static void RemoveListener(int layer, const engine::Object* target, std::string_view method);
    static void RemoveListener(std::string_view layer, const engine::Object* target, std::string_view method);

    // The screen point input `index` pressed this frame, or zero.
    static engine::Vector3 PressPosition(int index);
    // The nearest collider hit within maxDistance on the layers of mask.
    static bool Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit);

    // The pick of one frame (the per-frame call).
    void Pick();

protected:
    void Update() override { Pick(); }
};
