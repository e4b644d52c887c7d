#include "system/ui/events/EventComponents.h"

#include <nlohmann/json.hpp>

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
#include "toolkit/input/UIDragDropItem.h"

namespace {

using json = nlohmann::json;
using engine::ComponentRegistry;

// One field by name: texts, numbers and truth values of a component.
struct Fields {
    const std::string& f;
    const json& v;
    bool handled = false;
    Fields& Text(const char* name, std::string& out) {
        if (!handled && f == name && v.is_string()) out = v.get<std::string>(), handled = true;
        return *this;
    }
    Fields& Number(const char* name, float& out) {
        if (!handled && f == name && v.is_number()) out = v.get<float>(), handled = true;
        return *this;
    }
    Fields& Truth(const char* name, bool& out) {
        if (!handled && f == name && v.is_boolean()) out = v.get<bool>(), handled = true;
        return *this;
    }
};

// The drag items also take the toolkit item's own fields.
template <typename T>
bool DragItemField(T& c, const std::string& f, const json& v) {
    const auto& base = ComponentRegistry::TypeOf<toolkit::UIDragDropItem>();
    return base.setField && base.setField(c, f, v);
}

}  // namespace

void RegisterEventComponents() {
    ComponentRegistry::Register<CPress>("CPress", [](CPress& c, const std::string& f, const json& v) {
        return Fields{f, v}
            .Text("pressEventID", c.pressEventID)
            .Text("clickEventID", c.clickEventID)
            .Number("pressTime", c.pressTime)
            .handled;
    });
    ComponentRegistry::Register<CContinuePress>("CContinuePress",
                                                [](CContinuePress& c, const std::string& f, const json& v) {
                                                    return Fields{f, v}
                                                        .Text("pressEventID", c.pressEventID)
                                                        .Number("firstTime", c.firstTime)
                                                        .Number("secondntTime", c.secondntTime)
                                                        .Number("overTime", c.overTime)
                                                        .handled;
                                                });
    ComponentRegistry::Register<CLongPress>("CLongPress", [](CLongPress& c, const std::string& f, const json& v) {
        if (f == "targetKey" && v.is_null()) return c.targetKey.reset(), true;
        std::string key;
        Fields r = Fields{f, v}.Text("EventID", c.EventID).Text("targetKey", key).Number("Duration", c.Duration);
        if (r.handled && f == "targetKey") c.targetKey = key;
        return r.handled;
    });
    ComponentRegistry::Register<CDoubleClick>("CDoubleClick", [](CDoubleClick& c, const std::string& f, const json& v) {
        return Fields{f, v}
            .Number("interval", c.interval)
            .Text("eventID", c.eventID)
            .Text("targetKey", c.targetKey)
            .Text("eventIDSingle", c.eventIDSingle)
            .Text("targetKeySingle", c.targetKeySingle)
            .Truth("isTriggerSingle", c.isTriggerSingle)
            .handled;
    });
    ComponentRegistry::Register<CSendEvent>("CSendEvent", [](CSendEvent& c, const std::string& f, const json& v) {
        return Fields{f, v}
            .Text("eventID", c.eventID)
            .Text("targetKey", c.targetKey)
            .Truth("triggerByThis", c.triggerByThis)
            .handled;
    });
    ComponentRegistry::Register<CSendPosEvent>("CSendPosEvent",
                                               [](CSendPosEvent& c, const std::string& f, const json& v) {
                                                   return Fields{f, v}
                                                       .Text("eventID", c.eventID)
                                                       .Text("targetKey", c.targetKey)
                                                       .Truth("triggerByThis", c.triggerByThis)
                                                       .handled;
                                               });
    ComponentRegistry::Register<CSendDragEvent>("CSendDragEvent",
                                                [](CSendDragEvent& c, const std::string& f, const json& v) {
                                                    return Fields{f, v}
                                                        .Text("eventID", c.eventID)
                                                        .Text("targetKey", c.targetKey)
                                                        .Truth("triggerByThis", c.triggerByThis)
                                                        .handled;
                                                });
    ComponentRegistry::Register<CScrollEvent>("CScrollEvent", [](CScrollEvent& c, const std::string& f, const json& v) {
        return Fields{f, v}.Text("eventID", c.eventID).Text("btnKey", c.btnKey).handled;
    });
    ComponentRegistry::Register<CLinkEvent>("CLinkEvent", [](CLinkEvent& c, const std::string& f, const json& v) {
        return Fields{f, v}.Text("textLinkEvent", c.textLinkEvent).handled;
    });
    ComponentRegistry::Register<CSendLinkAndPosEvent>(
        "CSendLinkAndPosEvent", [](CSendLinkAndPosEvent& c, const std::string& f, const json& v) {
            return Fields{f, v}.Text("textLinkEvent", c.textLinkEvent).Truth("triggerByThis", c.triggerByThis).handled;
        });
    ComponentRegistry::Register<CExcuteOnClick>("CExcuteOnClick");
    ComponentRegistry::Register<CDragItem>("CDragItem", [](CDragItem& c, const std::string& f, const json& v) {
        return Fields{f, v}.Text("dragEndEventID", c.dragEndEventID).Text("dragEndBtnKey", c.dragEndBtnKey).handled ||
               DragItemField(c, f, v);
    });
    ComponentRegistry::Register<CMonDragDropItem>("CMonDragDropItem",
                                                  [](CMonDragDropItem& c, const std::string& f, const json& v) {
                                                      if (f == "m_strEventID" && v.is_null())
                                                          return c.m_strEventID.reset(), true;
                                                      if (f == "m_strEventID" && v.is_string())
                                                          return c.m_strEventID = v.get<std::string>(), true;
                                                      return DragItemField(c, f, v);
                                                  });
    ComponentRegistry::Register<CViewNameTool>("CViewNameTool",
                                               [](CViewNameTool& c, const std::string& f, const json& v) {
                                                   auto texts = [&v](std::vector<std::string>& out) {
                                                       if (!v.is_array()) return false;
                                                       out.clear();
                                                       for (const json& e : v)
                                                           out.push_back(e.is_string() ? e.get<std::string>() : "");
                                                       return true;
                                                   };
                                                   if (f == "matchName") return texts(c.matchName);
                                                   if (f == "formatName") return texts(c.formatName);
                                                   if (f == "startIndex" && v.is_number_integer())
                                                       return c.startIndex = v.get<int32_t>(), true;
                                                   return false;
                                               });
    ComponentRegistry::Register<CSaveTime>("CSaveTime", [](CSaveTime& c, const std::string& f, const json& v) {
        return Fields{f, v}
            .Number("time", c.time)
            .Text("eventID", c.eventID)
            .Text("targetKey", c.targetKey)
            .Truth("isTrigger", c.isTrigger)
            .handled;
    });
}
