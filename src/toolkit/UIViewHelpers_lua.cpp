// Script exports of the camera and view helpers: camera panning, viewport
// and pixel-perfect cameras, the colour chooser and the debug overlay.

#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/UICameraPan.h"
#include "toolkit/UIColorChooser.h"
#include "toolkit/UIDebugOverlay.h"
#include "toolkit/UIViewportFollower.h"

using namespace toolkit;

// A property with one accessor can only be read, as isPressed, isSpringing and bounds are here.
// currentMomentum is written through its setter, while the Field entries bind the members
// directly. Press, Drag and Scroll are exported too, so a script can feed the pan itself.
void RegisterUICameraPan(lua_State* L) {
    script::Class<UICameraPan>(L, "UICameraPan")
        .Base<engine::Behaviour>()
        .Field("rootForBounds", &UICameraPan::rootForBounds)
        .Field("scale", &UICameraPan::scale)
        .Field("scrollWheelFactor", &UICameraPan::scrollWheelFactor)
        .Field("dragEffect", &UICameraPan::dragEffect)
        .Field("smoothDragStart", &UICameraPan::smoothDragStart)
        .Field("momentumAmount", &UICameraPan::momentumAmount)
        .Property("isPressed", &UICameraPan::isPressed)
        .Property("isSpringing", &UICameraPan::isSpringing)
        .Property("currentMomentum", &UICameraPan::currentMomentum, &UICameraPan::SetCurrentMomentum)
        .Property("bounds", &UICameraPan::bounds)
        .Method("CalculateConstrainOffset", &UICameraPan::CalculateConstrainOffset)
        .Method("ConstrainToBounds", &UICameraPan::ConstrainToBounds)
        .Method("MoveBy", &UICameraPan::MoveBy)
        .Method("Press", &UICameraPan::Press)
        .Method("Drag", &UICameraPan::Drag)
        .Method("Scroll", &UICameraPan::Scroll);
}

// target is bound as a plain member, so assigning it runs no setter code.
void RegisterUICameraPanSurface(lua_State* L) {
    script::Class<UICameraPanSurface>(L, "UICameraPanSurface")
        .Base<engine::Behaviour>()
        .Field("target", &UICameraPanSurface::target);
}

// The fields are plain members, so an assignment by itself runs no code of the follower; Apply is
// the one call exported beside them.
void RegisterUIViewportFollower(lua_State* L) {
    script::Class<UIViewportFollower>(L, "UIViewportFollower")
        .Base<engine::Behaviour>()
        .Field("sourceCamera", &UIViewportFollower::sourceCamera)
        .Field("topLeft", &UIViewportFollower::topLeft)
        .Field("bottomRight", &UIViewportFollower::bottomRight)
        .Field("fullSize", &UIViewportFollower::fullSize)
        .Method("Apply", &UIViewportFollower::Apply);
}

// As with the viewport follower, writing unitsPerPixel does not call Apply.
void RegisterUIPixelPerfectCamera(lua_State* L) {
    script::Class<UIPixelPerfectCamera>(L, "UIPixelPerfectCamera")
        .Base<engine::Behaviour>()
        .Field("unitsPerPixel", &UIPixelPerfectCamera::unitsPerPixel)
        .Method("Apply", &UIPixelPerfectCamera::Apply);
}

// value is written through SetValue, so the chooser's own code runs, while selection can only be
// read. AddChange appends to onChange and leaves earlier callbacks in place. Sample and FindPoint
// are static and need no chooser instance. current is wrapped in a Ref, the form in which these
// exports hand objects to scripts.
void RegisterUIColorChooser(lua_State* L) {
    script::Class<UIColorChooser>(L, "UIColorChooser")
        .Base<engine::Behaviour>()
        .Field("resolution", &UIColorChooser::resolution)
        .Field("selectionMarker", &UIColorChooser::selectionMarker)
        .Property("value", &UIColorChooser::value, &UIColorChooser::SetValue)
        .Property("selection", &UIColorChooser::selection)
        .Method("Select", &UIColorChooser::Select)
        .Method("Redraw", &UIColorChooser::Redraw)
        .Method("AddChange", [](UIColorChooser& c, std::function<void()> fn) { c.onChange.Add(std::move(fn)); })
        .StaticMethod("Sample", &UIColorChooser::Sample)
        .StaticMethod("FindPoint", &UIColorChooser::FindPoint)
        .StaticProperty("current", [] { return engine::Ref<UIColorChooser>(UIColorChooser::current); });
}

// text and lines can only be read; Log and Clear are the calls that scripts get for the log.
// debugRaycast is a static switch, not a setting of one overlay.
void RegisterUIDebugOverlay(lua_State* L) {
    script::Class<UIDebugOverlay>(L, "UIDebugOverlay")
        .Base<engine::Behaviour>()
        .Property("text", &UIDebugOverlay::text)
        .StaticProperty("debugRaycast", &UIDebugOverlay::debugRaycast, &UIDebugOverlay::SetDebugRaycast)
        .StaticProperty("lines",
                        [] {
                            const auto& l = UIDebugOverlay::lines();
                            // The script gets a snapshot: lines logged later do not appear in a
                            // result it has kept.
                            return std::vector<std::string>(l.begin(), l.end());
                        })
        .StaticMethod("Log", &UIDebugOverlay::Log)
        .StaticMethod("Clear", &UIDebugOverlay::Clear);
}
