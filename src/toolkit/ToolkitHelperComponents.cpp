// Component types of the play helpers, the event hooks and the button
// helpers, with the fields a view template sets.

#include <nlohmann/json.hpp>

#include "engine/BundleRefs.h"
#include "engine/ComponentRegistry.h"
#include "engine/JsonFields.h"
#include "engine/ObjectDocument.h"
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

namespace {

using json = nlohmann::json;
using engine::JsonFields;

template <typename E>
bool Enum(E& e, const json& v, int first, int last) {
    int i = 0;
    if (!JsonFields::ReadInt(v, i) || i < first || i > last) return false;
    e = static_cast<E>(i);
    return true;
}

bool Trigger(TriggerOn& t, const json& v) { return Enum(t, v, 0, kLastTriggerOn); }

// Fields both players take.
template <typename T>
bool PlayField(T& p, const std::string& f, const json& v) {
    if (f == "trigger") return Trigger(p.trigger, v);
    if (f == "playDirection") return Enum(p.playDirection, v, -1, 1);
    if (f == "ifDisabledOnPlay") return Enum(p.ifDisabledOnPlay, v, 0, 1);
    if (f == "disableWhenFinished") return Enum(p.disableWhenFinished, v, 0, 2);
    if (f == "resetOnPlay") return JsonFields::ReadBool(v, p.resetOnPlay);
    return false;
}

template <typename T>
bool MotionField(T& m, const std::string& f, const json& v) {
    if (f == "tweenTarget") return JsonFields::ReadString(v, m.tweenTargetPath);
    if (f == "duration") return JsonFields::ReadFloat(v, m.duration);
    if (f == "hover") return JsonFields::ReadVector3(v, m.hover);
    if (f == "pressed") return JsonFields::ReadVector3(v, m.pressed);
    return false;
}

bool ReadPaths(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> paths;
    for (const json& p : v) {
        std::string s;
        if (!JsonFields::ReadString(p, s)) return false;
        paths.push_back(std::move(s));
    }
    out = std::move(paths);
    return true;
}

}  // namespace

void RegisterHelperComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UITweenTrigger>("UITweenTrigger",
                                                [](UITweenTrigger& t, const std::string& f, const json& v) {
                                                    if (f == "tweenTarget")
                                                        return JsonFields::ReadString(v, t.tweenTargetPath);
                                                    if (f == "tweenGroup") return JsonFields::ReadInt(v, t.tweenGroup);
                                                    if (f == "resetIfDisabled")
                                                        return JsonFields::ReadBool(v, t.resetIfDisabled);
                                                    if (f == "includeChildren")
                                                        return JsonFields::ReadBool(v, t.includeChildren);
                                                    return PlayField(t, f, v);
                                                });
    ComponentRegistry::Register<UIAnimationTrigger>("UIAnimationTrigger",
                                                    [](UIAnimationTrigger& a, const std::string& f, const json& v) {
                                                        if (f == "target")
                                                            return JsonFields::ReadString(v, a.targetPath);
                                                        if (f == "clipName")
                                                            return JsonFields::ReadString(v, a.clipName);
                                                        return PlayField(a, f, v);
                                                    });
    ComponentRegistry::Register<UIEventHooks>("UIEventHooks");
    ComponentRegistry::Register<UIPressScale>("UIPressScale", MotionField<UIPressScale>);
    ComponentRegistry::Register<UIPressOffset>("UIPressOffset", MotionField<UIPressOffset>);
    ComponentRegistry::Register<UIPressRotation>("UIPressRotation", MotionField<UIPressRotation>);
    ComponentRegistry::Register<UIClickSound>("UIClickSound", [](UIClickSound& s, const std::string& f, const json& v) {
        if (f == "trigger") return Trigger(s.trigger, v);
        if (f == "volume") return JsonFields::ReadFloat(v, s.volume);
        if (f == "pitch") return JsonFields::ReadFloat(v, s.pitch);
        if (f == "audioClip") {
            return engine::BundleRefs::Read(v, s.audioClip);
        }
        return false;
    });
    ComponentRegistry::Register<UIClickMessage>("UIClickMessage",
                                                [](UIClickMessage& m, const std::string& f, const json& v) {
                                                    if (f == "target") return JsonFields::ReadString(v, m.targetPath);
                                                    if (f == "functionName")
                                                        return JsonFields::ReadString(v, m.functionName);
                                                    if (f == "trigger") return Trigger(m.trigger, v);
                                                    if (f == "includeChildren")
                                                        return JsonFields::ReadBool(v, m.includeChildren);
                                                    return false;
                                                });
    ComponentRegistry::Register<UIKeyTrigger>("UIKeyTrigger", [](UIKeyTrigger& k, const std::string& f, const json& v) {
        if (f == "keyCode") {
            int code = 0;
            if (!JsonFields::ReadInt(v, code) || code < 0) return false;
            k.keyCode = static_cast<engine::KeyCode>(code);
            return true;
        }
        if (f == "modifier") return Enum(k.modifier, v, 0, 4);
        if (f == "action") return Enum(k.action, v, 0, 2);
        return false;
    });
    ComponentRegistry::Register<UIClickActivate>("UIClickActivate",
                                                 [](UIClickActivate& a, const std::string& f, const json& v) {
                                                     if (f == "targets") return ReadPaths(v, a.targetPaths);
                                                     if (f == "state") return JsonFields::ReadBool(v, a.state);
                                                     if (f == "flip") return JsonFields::ReadBool(v, a.flip);
                                                     return false;
                                                 });
}

}  // namespace toolkit
