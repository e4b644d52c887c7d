#include "system/ui/widgets/WidgetComponents.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "system/ui/input/CJoyArrow.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/CJoySystemTween.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/widgets/CActiveDependent.h"
#include "system/ui/widgets/CAnimTimer.h"
#include "system/ui/widgets/CAutoGrid.h"
#include "system/ui/widgets/CBagBatchSetting.h"
#include "system/ui/widgets/CBottomTips.h"
#include "system/ui/widgets/CDManager.h"
#include "system/ui/widgets/CCircleScroll.h"
#include "system/ui/widgets/CDragRotate.h"
#include "system/ui/widgets/CLoopScrollView.h"
#include "system/ui/widgets/CMonGrid.h"
#include "system/ui/widgets/CToggleScroll.h"
#include "system/ui/widgets/CToggleScrollNew.h"
#include "system/ui/widgets/CTweenClipping.h"
#include "system/ui/widgets/CSkillScroll.h"
#include "system/ui/widgets/CTweenFlipCards.h"
#include "system/ui/widgets/UICamCtrl.h"
#include "system/ui/widgets/UIFollowTarget.h"
#include "system/ui/widgets/UIRedData.h"
#include "system/ui/widgets/UITextureFlow.h"
#include "system/ui/widgets/UITimeAxis.h"
#include "system/ui/widgets/UITimeAxisLogo.h"
#include "system/ui/widgets/UIWrapContent.h"

void RegisterWidgetComponents() {
    using engine::ComponentRegistry;
    using json = nlohmann::json;
    ComponentRegistry::Register<UIWrapContent>("UIWrapContent",
                                               [](UIWrapContent& w, const std::string& f, const json& v) {
                                                   if (v.is_number_integer()) {
                                                       if (f == "itemSize") return w.itemSize = v.get<int>(), true;
                                                       if (f == "minIndex") return w.minIndex = v.get<int>(), true;
                                                       if (f == "maxIndex") return w.maxIndex = v.get<int>(), true;
                                                   }
                                                   if (v.is_boolean()) {
                                                       if (f == "cullContent")
                                                           return w.cullContent = v.get<bool>(), true;
                                                       if (f == "hideInactive")
                                                           return w.hideInactive = v.get<bool>(), true;
                                                       if (f == "wrapInCircle")
                                                           return w.wrapInCircle = v.get<bool>(), true;
                                                   }
                                                   return false;
                                               });
    ComponentRegistry::Register<CLoopScrollView>(
        "CLoopScrollView", [](CLoopScrollView& c, const std::string& f, const json& v) {
            if (v.is_number_integer()) {
                if (f == "arrangeDirection" && v.get<int>() >= 0 && v.get<int>() <= 3)
                    return c.arrangeDirection = static_cast<CLoopScrollView::ArrangeDirection>(v.get<int>()), true;
                if (f == "rowNum") return c.rowNum = v.get<int>(), true;
                if (f == "maxRowNum") return c.maxRowNum = v.get<int>(), true;
                if (f == "height") return c.height = v.get<int>(), true;
                if (f == "width") return c.width = v.get<int>(), true;
            }
            if (f == "eventID" && v.is_string()) return c.eventID = v.get<std::string>(), true;
            return false;
        });
    ComponentRegistry::Register<CMonGrid>("CMonGrid", [](CMonGrid& g, const std::string& f, const json& v) {
        if (v.is_number_integer()) {
            const int n = v.get<int>();
            if (f == "itemWidth") return g.m_nItemWidth = n, true;
            if (f == "itemHeight") return g.m_nItemHeight = n, true;
            if (f == "spaceRow") return g.m_nSpaceRow = n, true;
            if (f == "spaceColumn") return g.m_nSpaceColumn = n, true;
            if (f == "size") return g.m_nSize = n, true;
            if (f == "lineCount") return g.m_nLineCount = n, true;
            if (f == "baseX") return g.m_nBaseX = n, true;
            if (f == "baseY") return g.m_nBaseY = n, true;
            if (f == "onePage") return g.m_nOnePage = n, true;
        }
        return false;
    });
    ComponentRegistry::Register<CToggleScroll>("CToggleScroll",
                                               [](CToggleScroll& c, const std::string& f, const json& v) {
                                                   if (!v.is_string()) return false;
                                                   if (f == "targetKey")
                                                       return c.targetKey = v.get<std::string>(), true;
                                                   if (f == "eventID") return c.eventID = v.get<std::string>(), true;
                                                   return false;
                                               });
    ComponentRegistry::Register<CToggleScrollNew>("CToggleScrollNew");
    ComponentRegistry::Register<CCircleScroll>("CCircleScroll",
                                               [](CCircleScroll& c, const std::string& f, const json& v) {
                                                   if (f != "viewHeight" || !v.is_number()) return false;
                                                   return c.viewHeight = v.get<float>(), true;
                                               });
    ComponentRegistry::Register<CAutoGrid>("CAutoGrid");
    ComponentRegistry::Register<CTweenClipping>(
        "CTweenClipping", [](CTweenClipping& c, const std::string& f, const json& v) {
            if (f == "time" && v.is_number()) return c.time = v.get<double>(), true;
            if ((f == "form" || f == "to") && v.is_array() && v.size() == 2) {
                (f == "form" ? c.form : c.to) = {v[0].get<float>(), v[1].get<float>()};
                return true;
            }
            return false;
        });
    ComponentRegistry::Register<CTweenFlipCards>("CTweenFlipCards");
    ComponentRegistry::Register<CDragRotate>("CDragRotate", [](CDragRotate& c, const std::string& f, const json& v) {
        if (!v.is_number()) return false;
        if (f == "speed") return c.speed = v.get<float>(), true;
        if (f == "limtInertiaSpeed") return c.limtInertiaSpeed = v.get<float>(), true;
        return false;
    });
    ComponentRegistry::Register<CBottomTips>("CBottomTips");
    ComponentRegistry::Register<CDManager>("CDManager");
    ComponentRegistry::Register<CAnimTimer>("CAnimTimer", [](CAnimTimer& c, const std::string& f, const json& v) {
        if (f == "time" && v.is_number()) return c.time = v.get<float>(), true;
        if (f == "targetKey" && v.is_string()) return c.targetKey = v.get<std::string>(), true;
        if (f == "eventID" && v.is_string()) return c.eventID = v.get<std::string>(), true;
        return false;
    });
    ComponentRegistry::Register<UIRedData>("UIRedData");
    ComponentRegistry::Register<CActiveDependent>("CActiveDependent");
    ComponentRegistry::Register<UIFollowTarget>("UIFollowTarget",
                                                [](UIFollowTarget& c, const std::string& f, const json& v) {
                                                    if (f != "disableIfInvisible" || !v.is_boolean()) return false;
                                                    return c.disableIfInvisible = v.get<bool>(), true;
                                                });
    ComponentRegistry::Register<UITextureFlow>("UITextureFlow");
    ComponentRegistry::Register<UITimeAxisLogo>("UITimeAxisLogo");
    ComponentRegistry::Register<UITimeAxis>("UITimeAxis");
    ComponentRegistry::Register<UICamCtrl>("UICamCtrl", [](UICamCtrl& c, const std::string& f, const json& v) {
        if (!v.is_number()) return false;
        if (f == "m_distance") return c.m_distance = v.get<float>(), true;
        if (f == "m_rotationX") return c.m_rotationX = v.get<float>(), true;
        return false;
    });
    ComponentRegistry::Register<CBagBatchSetting>("CBagBatchSetting");
    ComponentRegistry::Register<COnClick>("COnClick");
    ComponentRegistry::Register<CJoySystem>("CJoySystem");
    ComponentRegistry::Register<CJoySystemTween>("CJoySystemTween");
    ComponentRegistry::Register<CJoyArrow>("CJoyArrow");
    ComponentRegistry::Register<UISkillButtonSystem>("UISkillButtonSystem",
                                                     [](UISkillButtonSystem& c, const std::string& f, const json& v) {
                                                         if (f == "distance" && v.is_number())
                                                             return c.distance = v.get<float>(), true;
                                                         if (!v.is_number_integer()) return false;
                                                         if (f == "value") return c.value = v.get<int>(), true;
                                                         if (f == "start_angle")
                                                             return c.start_angle = v.get<int>(), true;
                                                         if (f == "int_angle") return c.int_angle = v.get<int>(), true;
                                                         return false;
                                                     });
    ComponentRegistry::Register<CSkillScroll>("CSkillScroll");
}
