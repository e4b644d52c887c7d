/*
 * Polls the dependents in Update and switches the target only when its own active flag differs
 * from the result.
 */
#pragma once
// Keeps a target object active exactly while any of its dependents is.

#include <vector>

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

class CActiveDependent : public engine::SwitchableComponent {
public:
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> dependents;

protected:
    void Start() override {
        // Without this, an empty list would count as no active dependent and Update would hide the
        // target.
        if (!target || dependents.empty()) SetEnabled(false);
    }
    void Update() override {
        if (!target) return;
        bool any = false;
        for (const auto& d : dependents) any = any || (d && d->GetActiveSelf());
        if (any != target->GetActiveSelf()) target->SetActive(any);
    }
};
