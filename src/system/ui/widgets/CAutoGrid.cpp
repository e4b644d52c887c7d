/*
 * Compares child counts with the last seen ones on each Update and repositions the grid on a
 * difference.
 */
#include "system/ui/widgets/CAutoGrid.h"

#include "engine/GameObject.h"

void CAutoGrid::Update() {
    if (!mGrid) return;
    engine::Transform* t = GetTransform();
    const int children = t->GetChildCount();
    if (children != mLastChildCnt) {
        mLastChildCnt = children;
        mGrid->Reposition();
        // The active count waits for the next Update, which may reposition once more.
        return;
    }
    int active = 0;
    for (int i = 0; i < children; ++i) active += t->GetChild(i)->GetGameObject()->GetActiveSelf() ? 1 : 0;
    if (active != mLastActiveCnt) {
        mLastActiveCnt = active;
        mGrid->Reposition();
    }
}
