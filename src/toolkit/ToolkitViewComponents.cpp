// Component types of the camera and view helpers with their simple fields.

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/input/UICameraPan.h"
#include "toolkit/input/UICameraPanSurface.h"
#include "toolkit/layout/UIPixelPerfectCamera.h"
#include "toolkit/layout/UIViewportFollower.h"
#include "toolkit/widgets/UIColorChooser.h"
#include "toolkit/widgets/UIDebugOverlay.h"

namespace toolkit {

using json = nlohmann::json;

void RegisterViewHelperComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UICameraPan>("UICameraPan", [](UICameraPan& p, const std::string& f, const json& v) {
        if (f == "dragEffect" && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2)
            p.dragEffect = static_cast<UICameraPan::DragEffect>(v.get<int>());
        else if (f == "scale" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            p.scale = {v[0].get<float>(), v[1].get<float>()};
        else if (f == "scrollWheelFactor" && v.is_number())
            p.scrollWheelFactor = v.get<float>();
        else if (f == "momentumAmount" && v.is_number())
            p.momentumAmount = v.get<float>();
        else if (f == "smoothDragStart" && v.is_boolean())
            p.smoothDragStart = v.get<bool>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UICameraPanSurface>("UICameraPanSurface");
    ComponentRegistry::Register<UIViewportFollower>("UIViewportFollower",
                                                    [](UIViewportFollower& vf, const std::string& f, const json& v) {
                                                        if (f != "fullSize" || !v.is_number()) return false;
                                                        vf.fullSize = v.get<float>();
                                                        return true;
                                                    });
    ComponentRegistry::Register<UIPixelPerfectCamera>("UIPixelPerfectCamera",
                                                      [](UIPixelPerfectCamera& c, const std::string& f, const json& v) {
                                                          if (f != "unitsPerPixel" || !v.is_number()) return false;
                                                          c.unitsPerPixel = v.get<float>();
                                                          return true;
                                                      });
    ComponentRegistry::Register<UIColorChooser>("UIColorChooser",
                                                [](UIColorChooser& c, const std::string& f, const json& v) {
                                                    if (f != "resolution" || !v.is_number_integer()) return false;
                                                    c.resolution = v.get<int>();
                                                    return true;
                                                });
    ComponentRegistry::Register<UIDebugOverlay>("UIDebugOverlay");
}

}  // namespace toolkit
