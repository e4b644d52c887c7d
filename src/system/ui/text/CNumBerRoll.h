#pragma once
// Rolls a list of items: Roll moves the current item linearly at `speed`
// (units per second) to endPos, then the next item is the current one.

#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

class CNumBerRoll : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CNumBerRoll>& f);

    std::vector<engine::Ref<engine::Transform>> itemList;
    float speed = 2;
    engine::Vector3 endPos;
    int index = 0;

    void Roll();
    bool IsRolling() const { return static_cast<bool>(mMoving); }

protected:
    void Update() override;

private:
    engine::Ref<engine::Transform> mMoving;
};
