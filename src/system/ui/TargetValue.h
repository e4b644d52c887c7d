#pragma once
// Sets a named property of a component found by its type name, converting
// the script's value to the property's type. A type or property outside the
// table is logged and nothing is set; a value of the wrong kind fails the
// call (an exception that reaches the calling script).

#include <string>

#include "engine/Component.h"
#include "script/Value.h"

class TargetValue {
public:
    static void setValue(engine::Component* obj, const std::string& type, const std::string& property,
                         const script::Value& value);

    static void setUILabelValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIInputValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUISpriteValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIButtonValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setTransformValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUISliderValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIToggleValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUISpriteAnimationValue(engine::Component* obj, const std::string& property,
                                          const script::Value& value);
    static void setUIWidgetValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUITextureValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIPanelValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIScrollViewValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setUIGridValue(engine::Component* obj, const std::string& property, const script::Value& value);
    // The world's avatar preview, through AvatarPreviewServices.
    static void setCAvatarModelValue(engine::Component* obj, const std::string& property, const script::Value& value);
    static void setCEffectModelValue(engine::Component* obj, const std::string& property, const script::Value& value);

    // The text form of a value in the log lines (none prints as nothing).
    static std::string ValueText(const script::Value& value);
};
