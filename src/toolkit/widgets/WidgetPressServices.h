#pragma once
// Told of every widget press begin and end, so that input code above the
// toolkit that must know a touch landed on the UI (walking by holding the
// map) can tell.

#include "engine/Service.h"

namespace toolkit {

class UIWidget;

class WidgetPressServices : public engine::Service<WidgetPressServices> {
public:
    static constexpr const char* kServiceName = "toolkit::WidgetPressServices";

    virtual void WidgetPressed(UIWidget& widget, bool pressed) = 0;
};

}  // namespace toolkit
