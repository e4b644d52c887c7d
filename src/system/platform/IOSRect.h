#pragma once
// Keeps the game picture clear of the notch of wide iPhone screens held in
// landscape: narrows the camera on its own object and covers the notch strip
// with the black camera "IOS Rect Camera". Placed by a scene on the game
// camera; works only on the iPhone player.

#include <map>
#include <optional>
#include <utility>

#include "engine/Rect.h"
#include "engine/Screen.h"
#include "engine/SwitchableComponent.h"

class IOSRect : public engine::SwitchableComponent {
public:
    static constexpr const char* kStripCamera = "IOS Rect Camera";

    std::optional<engine::ScreenOrientation> orientation;
    // orientation -> (game camera's viewport, notch strip's viewport)
    std::map<engine::ScreenOrientation, std::pair<engine::Rect, engine::Rect>> rectMap;

    // Longer side / shorter side of the display at least 1.98.
    static bool IsNotchScreen();

    void Start() override;
    void Update() override;
};
