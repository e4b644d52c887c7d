#pragma once
// A drag-and-drop item that raises dragEndEventID with the drop surface's
// name (empty over nothing) when released, before the toolkit's release.

#include <string>

#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/widgets/UIWidget.h"

class CDragItem : public toolkit::UIDragDropItem {
public:
    static void DeclareFields(engine::Fields<CDragItem>& f);

    std::string dragEndEventID;
    std::string dragEndBtnKey;

protected:
    void OnDragDropRelease(engine::GameObject* surface) override;
};
