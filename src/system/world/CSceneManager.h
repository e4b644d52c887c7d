#pragma once
// The scene manager. Least form: records every scene load it is told about
// and runs the periodic full collection from its late-frame tick.

#include <cstdint>

#include "engine/SwitchableComponent.h"

class CSceneManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CSceneManager> g_instance;
    // Added to the main camera's object when missing.
    static CSceneManager* getInstance();

    // Frames between two full collections.
    static int32_t gcInterval;

    // Called after every scene load.
    void onSceInitialized() { ++sceneInitializedCount; }
    // Late-frame tick (called by the per-frame driver): on every frame whose
    // number is a multiple of gcInterval the loader's and Lua's full collection.
    void onUpdate();
    // An empty operation, called by the shipped-data unpacker.
    void SkipICloud() {}
    // The floor height at (x, z). No height grid or map colliders are loaded
    // in this form, so it is what a previous call found: 0 until one finds more.
    float getFloorY(float x, float z) {
        (void)x;
        (void)z;
        return m_lastFloorY;
    }

    int sceneInitializedCount = 0;
    int updateCount = 0;
    int gcCount = 0;

private:
    float m_lastFloorY = 0.0f;
};
