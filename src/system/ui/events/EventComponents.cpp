/*
 * Ties each component class to the string it is looked up by. The includes supply the class
 * definitions that the Register calls name as template arguments, so a new component needs both an
 * include and a call here.
 */
#include "system/ui/events/EventComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/ui/capture/CViewNameTool.h"
#include "system/ui/events/CContinuePress.h"
#include "system/ui/events/CDoubleClick.h"
#include "system/ui/events/CDragItem.h"
#include "system/ui/events/CExcuteOnClick.h"
#include "system/ui/events/CLinkEvent.h"
#include "system/ui/events/CLongPress.h"
#include "system/ui/events/CMonDragDropItem.h"
#include "system/ui/events/CPress.h"
#include "system/ui/events/CSaveTime.h"
#include "system/ui/events/CScrollEvent.h"
#include "system/ui/events/CSendDragEvent.h"
#include "system/ui/events/CSendEvent.h"
#include "system/ui/events/CSendLinkAndPosEvent.h"
#include "system/ui/events/CSendPosEvent.h"

// Each string repeats its class name letter for letter, CExcuteOnClick included. View templates
// carry components by type, so a renamed class should keep its old string here unless the
// templates change with it.
void RegisterEventComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CPress>("CPress");
    ComponentRegistry::Register<CContinuePress>("CContinuePress");
    ComponentRegistry::Register<CLongPress>("CLongPress");
    ComponentRegistry::Register<CDoubleClick>("CDoubleClick");
    ComponentRegistry::Register<CSendEvent>("CSendEvent");
    ComponentRegistry::Register<CSendPosEvent>("CSendPosEvent");
    ComponentRegistry::Register<CSendDragEvent>("CSendDragEvent");
    ComponentRegistry::Register<CScrollEvent>("CScrollEvent");
    ComponentRegistry::Register<CLinkEvent>("CLinkEvent");
    ComponentRegistry::Register<CSendLinkAndPosEvent>("CSendLinkAndPosEvent");
    ComponentRegistry::Register<CExcuteOnClick>("CExcuteOnClick");
    ComponentRegistry::Register<CDragItem>("CDragItem");
    ComponentRegistry::Register<CMonDragDropItem>("CMonDragDropItem");
    ComponentRegistry::Register<CViewNameTool>("CViewNameTool");
    ComponentRegistry::Register<CSaveTime>("CSaveTime");
}
