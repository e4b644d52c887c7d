#pragma once
// A drag-and-drop item that queues {surface name or "", own name} under
// m_strEventID when released, before the toolkit's release.

#include <optional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/widgets/UIWidget.h"

class CMonDragDropItem : public toolkit::UIDragDropItem {
public:
    static void DeclareFields(engine::Fields<CMonDragDropItem>& f);

    // Only the empty text raises nothing.
    std::optional<std::string> m_strEventID = std::string();

    void CopyFrom(const engine::Component& source) override;

protected:
    void OnDragDropRelease(engine::GameObject* surface) override;
};
