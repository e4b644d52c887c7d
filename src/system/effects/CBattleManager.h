#pragma once
// The battle manager. Least form: its instance getter; its floating-text
// parent is the holder's "Container_Game".

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

class CBattleManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CBattleManager> g_instance;
    // Added to the main camera's object when missing.
    static CBattleManager* getInstance();

    engine::Ref<engine::GameObject> m_floatParent;
    void Awake() override;
};
