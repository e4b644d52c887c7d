#pragma once
// A drag-and-drop item that raises dragEndEventID with the drop surface's
// name (empty over nothing) when released, before the toolkit's release.

#include <string>

#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/widgets/UIWidget.h"

class CDragItem : public toolkit::UIDragDropItem {
public:
    std::string dragEndEventID;
    std::string dragEndBtnKey;

    void CopyFrom(const engine::Component& source) override;

protected:
    void OnDragDropRelease(engine::GameObject* surface) override;
};
