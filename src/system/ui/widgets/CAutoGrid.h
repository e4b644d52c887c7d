#pragma once
// Lays its grid out again whenever children are added, removed, shown or
// hidden.

#include "engine/Behaviour.h"
#include "toolkit/layout/UIGridLayout.h"

class CAutoGrid : public engine::Behaviour {
public:
    engine::Ref<toolkit::UIGridLayout> mGrid;
    int mLastChildCnt = 0;
    int mLastActiveCnt = 0;

protected:
    void Start() override { mGrid = GetComponent<toolkit::UIGridLayout>(); }
    void Update() override;
};
