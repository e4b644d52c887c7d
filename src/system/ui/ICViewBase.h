#pragma once
// The one operation UI code needs of the view manager: raising an event for
// the scripts.

#include <string>

#include "engine/GameObject.h"

class ICViewBase {
public:
    virtual ~ICViewBase() = default;
    virtual void sendEvent(const std::string& strEventID, engine::GameObject* objTarget,
                           const std::string& strTargetKey, const std::string& strViewName) = 0;
};
