// Component types of the camera and view helpers with their simple fields.

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/input/UICameraPan.h"
#include "toolkit/input/UICameraPanSurface.h"
#include "toolkit/layout/UIPixelPerfectCamera.h"
#include "toolkit/layout/UIViewportFollower.h"
#include "toolkit/widgets/UIColorChooser.h"
#include "toolkit/widgets/UIDebugOverlay.h"

namespace toolkit {

// RegisterHelperComponents does the same for the play and button helpers, so a new camera or view
// helper needs its line here before data can name it. Registering ties a name to a type; it
// creates no component.
void RegisterViewHelperComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UICameraPan>("UICameraPan");
    ComponentRegistry::Register<UICameraPanSurface>("UICameraPanSurface");
    ComponentRegistry::Register<UIViewportFollower>("UIViewportFollower");
    ComponentRegistry::Register<UIPixelPerfectCamera>("UIPixelPerfectCamera");
    ComponentRegistry::Register<UIColorChooser>("UIColorChooser");
    ComponentRegistry::Register<UIDebugOverlay>("UIDebugOverlay");
}

}  // namespace toolkit
