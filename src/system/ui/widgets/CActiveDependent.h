#pragma once
// Keeps a target object active exactly while any of its dependents is.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

class CActiveDependent : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> dependents;

protected:
    void Start() override {
        if (!target || dependents.empty()) SetEnabled(false);
    }
    void Update() override {
        if (!target) return;
        bool any = false;
        for (const auto& d : dependents) any = any || (d && d->GetActiveSelf());
        if (any != target->GetActiveSelf()) target->SetActive(any);
    }
};
