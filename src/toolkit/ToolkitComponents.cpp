/*
 * Registers the toolkit's component types with the engine's ComponentRegistry, each under a string
 * name. RegisterToolkitComponents is the entry point: it registers the view root, camera, panel,
 * basic widgets and tweens itself, then calls further functions for the other groups. The names
 * are literals separate from the C++ classes, so renaming a class leaves its registered name
 * alone, while editing a literal changes the name a lookup has to use.
 */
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

// Converts a JSON integer to an enum value, where `last` is the highest number allowed, itself
// included. With last 2, the number 2 is stored, while 3, -1 and the string "1" return false and
// leave `e` as it was. It suits enums numbered from 0 without gaps, since a number falling in a
// gap would pass.
template <typename E>
bool EnumField(E& e, const json& v, int last) {
    // The type test must come first: get<int> throws on a string, an array or an object, and the
    // short circuit keeps it from being reached. A value stored as a float, such as 1.0, is
    // refused too.
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > last) return false;
    e = static_cast<E>(v.get<int>());
    return true;
}

// The group is wider than its name: besides scrolling and layout it covers drag and drop, choice
// lists, resizing and pinning, hint boxes, localized labels and the option saver. Only the wrap
// content is registered under a name that differs from its class, which keeps it apart from the
// other component of that name.
void RegisterScrollComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIScrollView>("UIScrollView");
    ComponentRegistry::Register<UIPanelSpring>("UIPanelSpring");
    ComponentRegistry::Register<UIDragScrollView>("UIDragScrollView");
    ComponentRegistry::Register<UICenterOnChild>("UICenterOnChild");
    ComponentRegistry::Register<UIGridLayout>("UIGridLayout");
    ComponentRegistry::Register<UITableLayout>("UITableLayout");
    // The program above names its own wrap content "UIWrapContent".
    ComponentRegistry::Register<UIWrapContent>("toolkit.UIWrapContent");
    ComponentRegistry::Register<UIDragDropItem>("UIDragDropItem");
    ComponentRegistry::Register<UIDropContainer>("UIDropContainer");
    ComponentRegistry::Register<UIDropRoot>("UIDropRoot");
    ComponentRegistry::Register<UIChoiceList>("UIChoiceList");
    ComponentRegistry::Register<UIChoiceEntry>("UIChoiceEntry");
    ComponentRegistry::Register<UIObjectDragger>("UIObjectDragger");
    ComponentRegistry::Register<UIResizeHandle>("UIResizeHandle");
    ComponentRegistry::Register<UIPinToSide>("UIPinToSide");
    ComponentRegistry::Register<UIFitToSide>("UIFitToSide");
    ComponentRegistry::Register<UIHintBox>("UIHintBox");
    ComponentRegistry::Register<UIHintSource>("UIHintSource");
    ComponentRegistry::Register<UILocalizedLabel>("UILocalizedLabel");
    ComponentRegistry::Register<UIOptionSaver>("UIOptionSaver");
}

}  // namespace

// A new toolkit component needs its header included above and one line here or in one of the
// functions called at the end.
void RegisterToolkitComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIViewRoot>("UIViewRoot");
    ComponentRegistry::Register<UICamera>("UICamera");
    // The order value is the camera's own constant, so it is changed in UICamera and not here.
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
    // The tween classes carry no UI prefix, and neither do their registered names.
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
    // These calls complete the set, so a caller of RegisterToolkitComponents need not know the
    // groups.
    RegisterScrollComponents();
    RegisterViewHelperComponents();
    RegisterHelperComponents();
}

}  // namespace toolkit
