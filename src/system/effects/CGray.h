#pragma once
// Greys out and restores whole UI subtrees: sprites and buttons take the
// grey (kept through refreshes), labels a lighter grey; restoring turns
// sprites and buttons white and gives grey labels their previous colour.

#include <string>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

class CGray : public engine::SwitchableComponent {
public:
    static engine::Ref<CGray> g_instance;
    // Added to the main camera's object when missing.
    static CGray* getInstance();

    engine::Color colorGray{0, 0, 0, 1};
    engine::Color colorRes{1, 1, 1, 1};
    engine::Color colorLableGray{0.5f, 0.5f, 0.5f, 1};

    // pExclude: objects of that name keep their colours (none: no exclusion).
    void SetGray(engine::GameObject* go, const std::string* pExclude);
    void SetNormal(engine::GameObject* go);
    void SetEnabled(bool isEnabled, engine::GameObject* go);
    using engine::SwitchableComponent::SetEnabled;
};
