/*
 * Gives scripts the UIKit helpers as static functions, with no instance needed.
 */
#include "script/Class.h"
#include "toolkit/UIKit.h"

using namespace toolkit;

// The default covers the last parameter, so AddChild(parent) passes a null template and creates an
// empty object, while AddChild(parent, templ) copies the template.
void RegisterUIKit(lua_State* L) {
    script::Class<UIKit>(L, "UIKit")
        .StaticMethod(
            "AddChild",
            [](engine::GameObject* parent, engine::GameObject* templ) { return UIKit::AddChild(parent, templ); },
            script::Defaults(static_cast<engine::GameObject*>(nullptr)))
        .StaticMethod("SetLayer", [](engine::GameObject* go, int layer) { UIKit::SetLayer(go, layer); })
        .StaticMethod("AttachToUIHierarchy", [](engine::GameObject* go) { return UIKit::AttachToUIHierarchy(go); })
        .StaticMethod("FindCameraForLayer", [](int layer) { return UIKit::FindCameraForLayer(layer); })
        .StaticMethod("CalculateNextDepth", [](engine::GameObject* go) { return UIKit::CalculateNextDepth(go); });
}
