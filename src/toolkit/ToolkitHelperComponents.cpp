// Component types of the play helpers, the event hooks and the button
// helpers, with the fields a view template sets.

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/input/UIClickActivate.h"
#include "toolkit/input/UIClickMessage.h"
#include "toolkit/input/UIClickSound.h"
#include "toolkit/input/UIEventHooks.h"
#include "toolkit/input/UIKeyTrigger.h"
#include "toolkit/tweens/UIAnimationTrigger.h"
#include "toolkit/tweens/UIPressOffset.h"
#include "toolkit/tweens/UIPressRotation.h"
#include "toolkit/tweens/UIPressScale.h"
#include "toolkit/tweens/UITweenTrigger.h"

namespace toolkit {

// The string in each call is the name data files use and is independent of the C++ name, so a
// class can be renamed here without touching data, while changing a string cuts off data that
// still carries the old one. UIPressMotion, the script base of the three press types, gets no name
// of its own: only UIPressScale, UIPressOffset and UIPressRotation can be named in a template.
void RegisterHelperComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UITweenTrigger>("UITweenTrigger");
    ComponentRegistry::Register<UIAnimationTrigger>("UIAnimationTrigger");
    ComponentRegistry::Register<UIEventHooks>("UIEventHooks");
    ComponentRegistry::Register<UIPressScale>("UIPressScale");
    ComponentRegistry::Register<UIPressOffset>("UIPressOffset");
    ComponentRegistry::Register<UIPressRotation>("UIPressRotation");
    ComponentRegistry::Register<UIClickSound>("UIClickSound");
    ComponentRegistry::Register<UIClickMessage>("UIClickMessage");
    ComponentRegistry::Register<UIKeyTrigger>("UIKeyTrigger");
    ComponentRegistry::Register<UIClickActivate>("UIClickActivate");
}

}  // namespace toolkit
