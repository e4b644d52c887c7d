/*
 * Sets one named property on a UI component from a script value. setValue picks a setter by type
 * name from a fixed table; the setter casts the component, matches the property name, converts the
 * value with a strict helper and calls the toolkit. Errors take two routes: an unknown type or
 * property is only logged, while a component of the wrong class or a value of the wrong kind
 * throws. The two preview types go through services that may not be installed.
 */
#include "system/ui/TargetValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/Color.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/core/log/DB.h"
#include "system/ui/AvatarPreviewServices.h"
#include "system/ui/EffectPreviewServices.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/UISpriteAnimation.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"
#include "toolkit/widgets/UIToggle.h"
#include "toolkit/widgets/UIWidget.h"

namespace {

using Setter = void (*)(engine::Component*, const std::string&, const script::Value&);

// Pairs the type name a caller passes with the function that handles it; the setters share one
// signature so that they fit in a single table.
struct TypeEntry {
    const char* type;
    Setter setter;
};

std::string Num(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    return buf;
}

// Throws on every call, which lets the helpers below use it as the end of a branch without
// returning a value. The message names the property, the kind wanted and what arrived.
[[noreturn]] void Fail(const std::string& property, const char* what, const script::Value& v) {
    throw std::runtime_error("TargetValue: " + property + " needs " + what + ", got " + v.Describe());
}

// Checks the real class of the component, since the setter was chosen by name alone. A null
// component fails the cast too and ends in the same exception, so the setters can use the
// reference without a test.
template <typename T>
T& As(engine::Component* obj, const char* type) {
    T* t = dynamic_cast<T*>(obj);
    if (!t) throw std::runtime_error(std::string("TargetValue: the component is not a ") + type);
    return *t;
}

// A None value counts as empty text, so it clears a property instead of failing. Numbers are not
// converted: a label set to 5 throws, while "5" works.
std::string Text(const std::string& property, const script::Value& v) {
    const auto k = v.GetKind();
    if (k == script::Value::Kind::None) return {};
    if (k != script::Value::Kind::String) Fail(property, "a text", v);
    return v.AsString();
}

// The value's text form must parse whole as the number.
std::string TextForm(const std::string& property, const script::Value& v, const char* what) {
    switch (v.GetKind()) {
        case script::Value::Kind::Integer:
            return std::to_string(v.AsInteger());
        case script::Value::Kind::Number: {
            const double d = v.AsNumber();
            // Whole doubles are written without an exponent. 20000000.0 becomes "20000000", where
            // Num would give "2e+07", which Whole could not parse to the end. The limit of 1e15
            // keeps the cast well inside 64 bits.
            if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
            return Num(d);
        }
        case script::Value::Kind::String:
            return v.AsString();
        default:
            // Booleans, None and objects have no number form here, so they are refused with the
            // caller's own wording in what.
            Fail(property, what, v);
    }
}

// Accepts 12, 12.0, "12" and "+12". Refuses 2.5, because parsing stops at the point, "12px"
// because text is left over, and 3000000000 because it does not fit in 32 bits.
int32_t Whole(const std::string& property, const script::Value& v) {
    const std::string s = TextForm(property, v, "a whole number");
    int32_t out = 0;
    const char* end = s.data() + s.size();
    // from_chars does not take a leading plus sign, so one is stepped over by starting a character
    // later.
    auto [p, ec] = std::from_chars(s.data() + (!s.empty() && s[0] == '+'), end, out);
    if (ec != std::errc() || p != end || s.empty()) Fail(property, "a whole number", v);
    return out;
}

// Follows the same route as Whole but without the step over a plus sign, so "0.5" and "1e3" pass
// and "+0.5" is refused. from_chars ignores the locale, so the decimal mark is a point on every
// machine and "0,5" fails.
float Number(const std::string& property, const script::Value& v) {
    const std::string s = TextForm(property, v, "a number");
    float out = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    if (ec != std::errc() || p != end || s.empty()) Fail(property, "a number", v);
    return out;
}

// Takes real booleans only; 1, 0 and "true" throw instead of being read as truth values.
bool Truth(const std::string& property, const script::Value& v) {
    if (v.GetKind() != script::Value::Kind::Bool) Fail(property, "a truth value", v);
    return v.AsBool();
}

// A value type the scripts hand over as its userdata.
template <typename T>
T Exactly(const std::string& property, const script::Value& v, const char* what) {
    // The value may already hold the C++ object; only when it does not is the Lua reference looked
    // at.
    if (const T* t = v.Get<T>()) return *t;
    const script::LuaRef* ref = v.AsLua();
    lua_State* L = ref ? ref->State() : nullptr;
    if (!L) Fail(property, what, v);
    // The stack height is noted before the push and restored on both ways out. Fail throws, so the
    // restore has to come before it, or the pushed value would stay on the Lua stack.
    const int top = lua_gettop(L);
    ref->Push(L);
    if (script::Stack<T>::Match(L, -1) != 2) {
        lua_settop(L, top);
        Fail(property, what, v);
    }
    // Copied out while the object is still on the stack; after the settop nothing here keeps it
    // reachable for Lua.
    T out = script::Stack<T>::Check(L, -1);
    lua_settop(L, top);
    return out;
}

// Shared ending of the setters for a property they do not know. It logs and returns, so a mistyped
// name leaves the component unchanged and the script running. The type in the message comes from
// the component, not from the name the caller used.
void NoPropertyLog(engine::Component* obj, const std::string& property, const script::Value& v) {
    const std::string type = CLoader::ObjectTypeName(obj);
    DB::LogError("no this target value -----type:" + type + "------property:" + property + "------value" +
                 TargetValue::ValueText(v));
}

// Names are compared exactly, so a type without a row here is not found, even if it derives from a
// listed one. "UIGrid" is the scripts' name for the toolkit's UIGridLayout. A new type needs a row
// here as well as its setter.
const TypeEntry kTypes[] = {
    {"UILabel", &TargetValue::setUILabelValue},
    {"UIInput", &TargetValue::setUIInputValue},
    {"UISprite", &TargetValue::setUISpriteValue},
    {"UIButton", &TargetValue::setUIButtonValue},
    {"Transform", &TargetValue::setTransformValue},
    {"UISlider", &TargetValue::setUISliderValue},
    {"UIToggle", &TargetValue::setUIToggleValue},
    {"UISpriteAnimation", &TargetValue::setUISpriteAnimationValue},
    {"UIWidget", &TargetValue::setUIWidgetValue},
    {"UITexture", &TargetValue::setUITextureValue},
    {"UIPanel", &TargetValue::setUIPanelValue},
    {"UIScrollView", &TargetValue::setUIScrollViewValue},
    {"UIGrid", &TargetValue::setUIGridValue},
    {AvatarPreviewServices::kTypeName, &TargetValue::setCAvatarModelValue},
    {EffectPreviewServices::kTypeName, &TargetValue::setCEffectModelValue},
};

}  // namespace

// Text for log lines, not for conversion: None gives an empty string, and a boolean gives "True"
// or "False".
std::string TargetValue::ValueText(const script::Value& value) {
    switch (value.GetKind()) {
        case script::Value::Kind::None:
            return {};
        case script::Value::Kind::Bool:
            return value.AsBool() ? "True" : "False";
        case script::Value::Kind::Integer:
            return std::to_string(value.AsInteger());
        case script::Value::Kind::Number:
            return Num(value.AsNumber());
        case script::Value::Kind::String:
            return value.AsString();
        default:
            return value.Describe();
    }
}

// The first row whose name equals type handles the call. Exceptions from the setter are not caught
// here, so a bad value reaches the caller, unlike an unknown type, which ends in the log line
// below.
void TargetValue::setValue(engine::Component* obj, const std::string& type, const std::string& property,
                           const script::Value& value) {
    for (const TypeEntry& e : kTypes) {
        if (type == e.type) {
            e.setter(obj, property, value);
            return;
        }
    }
    DB::LogError("no this target value -----type:" + type + "------property:" + property +
                 "------value:" + ValueText(value));
}

// The pattern the other widget setters follow: the value is converted before the toolkit is
// called, so one that throws leaves the component as it was. Reaching the last line means that no
// property name matched.
void TargetValue::setUILabelValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UILabel>(obj, "UILabel");
    if (p == "text") return c.SetText(Text(p, v));
    if (p == "spacingX") return c.SetSpacingX(Whole(p, v));
    if (p == "spacingY") return c.SetSpacingY(Whole(p, v));
    if (p == "color") return c.SetColor(Exactly<engine::Color>(p, v, "a colour"));
    if (p == "enabled") return c.SetEnabled(Truth(p, v));
    if (p == "fontSize") return c.SetFontSize(Whole(p, v));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUIInputValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIInput>(obj, "UIInput");
    if (p == "value") return c.SetValue(Text(p, v));
    if (p == "isSelected") return c.SetIsSelected(Truth(p, v));
    if (p == "selectAllTextOnFocus") {
        // A plain field, so it is assigned directly and no toolkit method runs on the change. The
        // conversion still comes first, and a non-boolean throws before the assignment.
        c.selectAllTextOnFocus = Truth(p, v);
        return;
    }
    NoPropertyLog(obj, p, v);
}

// Width and height go through Whole, so 100 and "100" work and 99.5 throws, while alpha takes
// fractions.
void TargetValue::setUISpriteValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UISprite>(obj, "UISprite");
    if (p == "enabled") return c.SetEnabled(Truth(p, v));
    if (p == "color") return c.SetColor(Exactly<engine::Color>(p, v, "a colour"));
    if (p == "atlasName") return c.SetAtlasName(Text(p, v));
    if (p == "alpha") return c.SetAlpha(Number(p, v));
    if (p == "width") return c.SetWidth(Whole(p, v));
    if (p == "height") return c.SetHeight(Whole(p, v));
    if (p == "spriteName") return c.SetSpriteName(Text(p, v));
    NoPropertyLog(obj, p, v);
}

// These properties are plain text fields of the button. None empties them, so passing None as
// eventID leaves the button with an empty event id.
void TargetValue::setUIButtonValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIButton>(obj, "UIButton");
    if (p == "normalSprite") {
        c.normalSprite = Text(p, v);
        return;
    }
    if (p == "btnKey") {
        c.btnKey = Text(p, v);
        return;
    }
    if (p == "eventID") {
        c.eventID = Text(p, v);
        return;
    }
    NoPropertyLog(obj, p, v);
}

// Each property replaces a whole vector; there is no name for a single axis, so a caller changing
// only x must pass the other two as well. Rotation is not handled and ends in the log.
void TargetValue::setTransformValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<engine::Transform>(obj, "Transform");
    if (p == "position") return c.SetPosition(Exactly<engine::Vector3>(p, v, "a 3D vector"));
    if (p == "localPosition") return c.SetLocalPosition(Exactly<engine::Vector3>(p, v, "a 3D vector"));
    if (p == "localScale") return c.SetLocalScale(Exactly<engine::Vector3>(p, v, "a 3D vector"));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUISliderValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UISlider>(obj, "UISlider");
    // No range is applied here: 1.5 is handed to the slider as it is.
    if (p == "value") return c.SetValue(Number(p, v));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUIToggleValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIToggle>(obj, "UIToggle");
    if (p == "value") return c.SetValue(Truth(p, v));
    if (p == "enabled") return c.SetEnabled(Truth(p, v));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUISpriteAnimationValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UISpriteAnimation>(obj, "UISpriteAnimation");
    if (p == "namePrefix") return c.SetNamePrefix(Text(p, v));
    NoPropertyLog(obj, p, v);
}

// Only alpha is known under this type name. Width and height are properties of the "UISprite" row,
// so asking for them as "UIWidget" just logs.
void TargetValue::setUIWidgetValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIWidget>(obj, "UIWidget");
    if (p == "alpha") return c.SetAlpha(Number(p, v));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUITextureValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UITexture>(obj, "UITexture");
    if (p == "textureName") return c.SetTextureName(Text(p, v));
    if (p == "alpha") return c.SetAlpha(Number(p, v));
    NoPropertyLog(obj, p, v);
}

// The two axes are set by separate calls, and setting one passes nothing about the other.
void TargetValue::setUIScrollViewValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIScrollView>(obj, "UIScrollView");
    if (p == "scrollX") return c.SetScrollX(Number(p, v));
    if (p == "scrollY") return c.SetScrollY(Number(p, v));
    NoPropertyLog(obj, p, v);
}

// The toolkit's grid is its grid layout; a request can only be made, the
// layout itself clears it.
void TargetValue::setUIGridValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIGridLayout>(obj, "UIGrid");
    if (p == "repositionNow") {
        // The value is checked either way, so a non-boolean throws. False then does nothing and
        // does not withdraw a request made earlier.
        if (Truth(p, v)) c.SetRepositionNextFrame();
        return;
    }
    NoPropertyLog(obj, p, v);
}

void TargetValue::setUIPanelValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    auto& c = As<toolkit::UIPanel>(obj, "UIPanel");
    if (p == "alpha") return c.SetAlpha(Number(p, v));
    NoPropertyLog(obj, p, v);
}

void TargetValue::setCEffectModelValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    if (p != "assetName") return NoPropertyLog(obj, p, v);
    // Converted before the service is looked up, so a wrong value throws even when no effect
    // preview is installed.
    const std::string name = Text(p, v);
    if (EffectPreviewServices* preview = EffectPreviewServices::Find()) preview->SetModelName(obj, name);
}

void TargetValue::setCAvatarModelValue(engine::Component* obj, const std::string& p, const script::Value& v) {
    // The name is checked before the service, so an unknown property is logged whether or not the
    // avatar preview is installed.
    const bool known = p == "assetName" || p == "aniName" || p == "layerName" || p == "UpdateElement";
    if (!known) return NoPropertyLog(obj, p, v);
    AvatarPreviewServices* preview = AvatarPreviewServices::Find();
    // Without the service the call ends before any conversion, so here, unlike in the effect
    // setter, a wrong value goes unnoticed until the service exists.
    if (!preview) return;
    if (p == "assetName") return preview->SetAssetName(obj, Text(p, v));
    if (p == "aniName") return preview->SetAniName(obj, Text(p, v));
    if (p == "layerName") return preview->SetLayerName(obj, Text(p, v));
    // Only UpdateElement gets this far. The part record may be held by the value directly or come
    // as a shared pointer; the direct form is tried first.
    if (const CAvatarElementData* d = v.Get<CAvatarElementData>()) return preview->UpdateElement(obj, *d);
    const auto data = Exactly<std::shared_ptr<CAvatarElementData>>(p, v, "a part record");
    // A shared pointer of the right type can still be empty, so it is refused here before being
    // dereferenced.
    if (!data) Fail(p, "a part record", v);
    preview->UpdateElement(obj, *data);
}
