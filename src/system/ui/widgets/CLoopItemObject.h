#pragma once
// One item of a recycling list: its root widget, its neighbours in the
// chain and the data row it shows (-1 while pooled).

#include "engine/Object.h"
#include "toolkit/widgets/UIWidget.h"

class CLoopItemObject {
public:
    engine::Ref<toolkit::UIWidget> widget;
    CLoopItemObject* preObj = nullptr;
    CLoopItemObject* nextObj = nullptr;
    int dataIndex = 1;

    // Unlinks the node from both neighbours.
    void Delete() {
        if (preObj) preObj->nextObj = nullptr;
        if (nextObj) nextObj->preObj = nullptr;
        preObj = nullptr;
        nextObj = nullptr;
    }
};
