#include "toolkit/ToolkitComponents.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/input/UIDropContainer.h"
#include "toolkit/input/UIDropRoot.h"
#include "toolkit/input/UIEventRelay.h"
#include "toolkit/input/UIEventSink.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIObjectDragger.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIFitToSide.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIPanelSpring.h"
#include "toolkit/layout/UIPinToSide.h"
#include "toolkit/layout/UIResizeHandle.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UITableLayout.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/layout/UIWrapContent.h"
#include "toolkit/text/UIFont.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/text/UILocalizedLabel.h"
#include "toolkit/text/UITextTable.h"
#include "toolkit/tweens/AlphaTween.h"
#include "toolkit/tweens/ColorTween.h"
#include "toolkit/tweens/HeightTween.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/RotationTween.h"
#include "toolkit/tweens/ScaleTween.h"
#include "toolkit/tweens/UISpriteAnimation.h"
#include "toolkit/tweens/WidthTween.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIButtonColor.h"
#include "toolkit/widgets/UIChoiceEntry.h"
#include "toolkit/widgets/UIChoiceList.h"
#include "toolkit/widgets/UIHintBox.h"
#include "toolkit/widgets/UIHintSource.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UIOptionSaver.h"
#include "toolkit/widgets/UIProgressBar.h"
#include "toolkit/widgets/UIScrollBar.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

namespace {

using json = nlohmann::json;

template <typename E>
bool EnumField(E& e, const json& v, int last) {
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > last) return false;
    e = static_cast<E>(v.get<int>());
    return true;
}

void RegisterScrollComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIScrollView>("UIScrollView", [](UIScrollView& s, const std::string& f, const json& v) {
        if (f == "movement") return EnumField(s.movement, v, 3);
        if (f == "dragEffect") return EnumField(s.dragEffect, v, 2);
        if (f == "showScrollBars") return EnumField(s.showScrollBars, v, 2);
        if (f == "contentPivot") return EnumField(s.contentPivot, v, 8);
        if (f == "restrictWithinPanel" && v.is_boolean())
            s.restrictWithinPanel = v.get<bool>();
        else if (f == "disableDragIfFits" && v.is_boolean())
            s.disableDragIfFits = v.get<bool>();
        else if (f == "momentumAmount" && v.is_number())
            s.momentumAmount = v.get<float>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UIPanelSpring>("UIPanelSpring");
    ComponentRegistry::Register<UIDragScrollView>("UIDragScrollView");
    ComponentRegistry::Register<UICenterOnChild>("UICenterOnChild",
                                                 [](UICenterOnChild& c, const std::string& f, const json& v) {
                                                     if (f == "alignment") return EnumField(c.alignment, v, 8);
                                                     if (f == "springStrength" && v.is_number())
                                                         c.springStrength = v.get<float>();
                                                     else if (f == "nextPageThreshold" && v.is_number())
                                                         c.nextPageThreshold = v.get<float>();
                                                     else if (f == "eventID" && v.is_string())
                                                         c.eventID = v.get<std::string>();
                                                     else if (f == "btnKey" && v.is_string())
                                                         c.btnKey = v.get<std::string>();
                                                     else
                                                         return false;
                                                     return true;
                                                 });
    ComponentRegistry::Register<UIGridLayout>("UIGridLayout", [](UIGridLayout& g, const std::string& f, const json& v) {
        if (f == "arrangement") return EnumField(g.arrangement, v, 1);
        if (f == "sorting") return EnumField(g.sorting, v, 1);
        if (f == "cellWidth" && v.is_number())
            g.cellWidth = v.get<float>();
        else if (f == "cellHeight" && v.is_number())
            g.cellHeight = v.get<float>();
        else if (f == "maxPerLine" && v.is_number_integer())
            g.maxPerLine = v.get<int>();
        else if (f == "hideInactive" && v.is_boolean())
            g.hideInactive = v.get<bool>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UITableLayout>("UITableLayout",
                                               [](UITableLayout& t, const std::string& f, const json& v) {
                                                   if (f == "direction") return EnumField(t.direction, v, 1);
                                                   if (f == "sorting") return EnumField(t.sorting, v, 1);
                                                   if (f == "columns" && v.is_number_integer())
                                                       t.columns = v.get<int>();
                                                   else if (f == "padding" && v.is_array() && v.size() == 2)
                                                       t.padding = {v[0].get<float>(), v[1].get<float>()};
                                                   else
                                                       return false;
                                                   return true;
                                               });
    // The program above names its own wrap content "UIWrapContent".
    ComponentRegistry::Register<UIWrapContent>("toolkit.UIWrapContent");
    ComponentRegistry::Register<UIDragDropItem>("UIDragDropItem",
                                                [](UIDragDropItem& d, const std::string& f, const json& v) {
                                                    if (f == "restriction") return EnumField(d.restriction, v, 3);
                                                    if (f == "cloneOnDrag" && v.is_boolean())
                                                        d.cloneOnDrag = v.get<bool>();
                                                    else if (f == "canDragOutScreen" && v.is_boolean())
                                                        d.canDragOutScreen = v.get<bool>();
                                                    else
                                                        return false;
                                                    return true;
                                                });
    ComponentRegistry::Register<UIDropContainer>("UIDropContainer");
    ComponentRegistry::Register<UIDropRoot>("UIDropRoot");
    ComponentRegistry::Register<UIChoiceList>("UIChoiceList", [](UIChoiceList& l, const std::string& f, const json& v) {
        if (f == "items" && v.is_array()) {
            l.items.clear();
            for (const json& i : v)
                if (i.is_string()) l.items.push_back(i.get<std::string>());
        } else if (f == "itemHeight" && v.is_number_integer()) {
            l.itemHeight = v.get<int>();
        } else {
            return false;
        }
        return true;
    });
    ComponentRegistry::Register<UIChoiceEntry>("UIChoiceEntry");
    ComponentRegistry::Register<UIObjectDragger>("UIObjectDragger");
    ComponentRegistry::Register<UIResizeHandle>("UIResizeHandle",
                                                [](UIResizeHandle& r, const std::string& f, const json& v) {
                                                    if (f == "pivot") return EnumField(r.pivot, v, 8);
                                                    if (!v.is_number_integer()) return false;
                                                    if (f == "minWidth")
                                                        r.minWidth = v.get<int>();
                                                    else if (f == "minHeight")
                                                        r.minHeight = v.get<int>();
                                                    else if (f == "maxWidth")
                                                        r.maxWidth = v.get<int>();
                                                    else if (f == "maxHeight")
                                                        r.maxHeight = v.get<int>();
                                                    else
                                                        return false;
                                                    return true;
                                                });
    ComponentRegistry::Register<UIPinToSide>("UIPinToSide", [](UIPinToSide& p, const std::string& f, const json& v) {
        if (f == "side") return EnumField(p.side, v, 8);
        if (f != "runOnlyOnce" || !v.is_boolean()) return false;
        p.runOnlyOnce = v.get<bool>();
        return true;
    });
    ComponentRegistry::Register<UIFitToSide>("UIFitToSide", [](UIFitToSide& s, const std::string& f, const json& v) {
        if (f == "style") return EnumField(s.style, v, 3);
        if (f != "runOnlyOnce" || !v.is_boolean()) return false;
        s.runOnlyOnce = v.get<bool>();
        return true;
    });
    ComponentRegistry::Register<UIHintBox>("UIHintBox");
    ComponentRegistry::Register<UIHintSource>("UIHintSource", [](UIHintSource& h, const std::string& f, const json& v) {
        if (f == "text" && v.is_string())
            h.text = v.get<std::string>();
        else if (f == "delay" && v.is_number())
            h.delay = v.get<float>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UILocalizedLabel>("UILocalizedLabel");
    ComponentRegistry::Register<UIOptionSaver>("UIOptionSaver",
                                               [](UIOptionSaver& o, const std::string& f, const json& v) {
                                                   if (f != "keyName" || !v.is_string()) return false;
                                                   o.keyName = v.get<std::string>();
                                                   return true;
                                               });
}

}  // namespace

void RegisterToolkitComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIViewRoot>("UIViewRoot");
    ComponentRegistry::Register<UICamera>("UICamera");
    ComponentRegistry::SetExecutionOrder<UICamera>(UICamera::kExecutionOrder);
    ComponentRegistry::Register<UIPanel>("UIPanel");
    ComponentRegistry::Register<UIWidget>("UIWidget");
    ComponentRegistry::Register<UIHitBox>("UIHitBox");
    ComponentRegistry::Register<UILabel>("UILabel");
    ComponentRegistry::Register<UIFont>("UIFont");
    ComponentRegistry::Register<UIAtlas>("UIAtlas");
    ComponentRegistry::Register<UISprite>("UISprite");
    ComponentRegistry::Register<UITexture>("UITexture");
    ComponentRegistry::Register<UIButtonColor>("UIButtonColor");
    ComponentRegistry::Register<UIButton>("UIButton");
    ComponentRegistry::Register<UIToggle>("UIToggle");
    ComponentRegistry::Register<UIInput>("UIInput");
    ComponentRegistry::Register<UIProgressBar>("UIProgressBar");
    ComponentRegistry::Register<UISlider>("UISlider");
    ComponentRegistry::Register<UIScrollBar>("UIScrollBar");
    ComponentRegistry::Register<PositionTween>("PositionTween");
    ComponentRegistry::Register<ScaleTween>("ScaleTween");
    ComponentRegistry::Register<RotationTween>("RotationTween");
    ComponentRegistry::Register<AlphaTween>("AlphaTween");
    ComponentRegistry::Register<ColorTween>("ColorTween");
    ComponentRegistry::Register<WidthTween>("WidthTween");
    ComponentRegistry::Register<HeightTween>("HeightTween");
    ComponentRegistry::Register<UISpriteAnimation>("UISpriteAnimation");
    ComponentRegistry::Register<UIEventSink>("UIEventSink");
    ComponentRegistry::Register<UIEventRelay>("UIEventRelay");
    RegisterScrollComponents();
    RegisterViewHelperComponents();
    RegisterHelperComponents();
}

}  // namespace toolkit
