/*
 * Enters the widget and input component classes in the engine's component registry, each under a
 * text name equal to its class name. The whole work is one function that runs straight through
 * without conditions, so a single call enters the full set.
 */
#include "system/ui/widgets/WidgetComponents.h"

#include "engine/ComponentFields.h"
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

// A new component needs two edits here: its include above and a line in this list. The text is the
// key by which a component is asked for, so if a class is renamed, the old text has to stay for
// screens that already carry it.
void RegisterWidgetComponents() {
    using engine::ComponentRegistry;
    // Without a namespace this is the game's own list class; the stock one has the same name but
    // lives in the toolkit namespace.
    ComponentRegistry::Register<UIWrapContent>("UIWrapContent");
    ComponentRegistry::Register<CLoopScrollView>("CLoopScrollView");
    ComponentRegistry::Register<CMonGrid>("CMonGrid");
    ComponentRegistry::Register<CToggleScroll>("CToggleScroll");
    ComponentRegistry::Register<CToggleScrollNew>("CToggleScrollNew");
    ComponentRegistry::Register<CCircleScroll>("CCircleScroll");
    ComponentRegistry::Register<CAutoGrid>("CAutoGrid");
    ComponentRegistry::Register<CTweenClipping>("CTweenClipping");
    ComponentRegistry::Register<CTweenFlipCards>("CTweenFlipCards");
    ComponentRegistry::Register<CDragRotate>("CDragRotate");
    ComponentRegistry::Register<CBottomTips>("CBottomTips");
    ComponentRegistry::Register<CDManager>("CDManager");
    ComponentRegistry::Register<CAnimTimer>("CAnimTimer");
    ComponentRegistry::Register<UIRedData>("UIRedData");
    ComponentRegistry::Register<CActiveDependent>("CActiveDependent");
    ComponentRegistry::Register<UIFollowTarget>("UIFollowTarget");
    ComponentRegistry::Register<UITextureFlow>("UITextureFlow");
    ComponentRegistry::Register<UITimeAxisLogo>("UITimeAxisLogo");
    ComponentRegistry::Register<UITimeAxis>("UITimeAxis");
    ComponentRegistry::Register<UICamCtrl>("UICamCtrl");
    ComponentRegistry::Register<CBagBatchSetting>("CBagBatchSetting");
    ComponentRegistry::Register<COnClick>("COnClick");
    ComponentRegistry::Register<CJoySystem>("CJoySystem");
    ComponentRegistry::Register<CJoySystemTween>("CJoySystemTween");
    ComponentRegistry::Register<CJoyArrow>("CJoyArrow");
    // No include above is named after this type, so its declaration arrives through one of the
    // others. Check this line before removing an include that seems unused.
    ComponentRegistry::Register<UISkillButtonSystem>("UISkillButtonSystem");
    ComponentRegistry::Register<CSkillScroll>("CSkillScroll");
}
