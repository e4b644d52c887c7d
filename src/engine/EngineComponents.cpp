// Registration of the engine's own scene components and their fields.

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/JsonFields.h"
#include "engine/Light.h"
#include "engine/MeshRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Transform.h"

namespace engine {

namespace {

bool ReadClearFlags(const nlohmann::json& v, CameraClearFlags& out) {
    int i = 0;
    if (JsonFields::ReadInt(v, i)) {
        if (i < 1 || i > 4) return false;
        out = static_cast<CameraClearFlags>(i);
        return true;
    }
    std::string s;
    if (!JsonFields::ReadString(v, s)) return false;
    if (s == "Skybox")
        out = CameraClearFlags::Skybox;
    else if (s == "SolidColor" || s == "Color")
        out = CameraClearFlags::SolidColor;
    else if (s == "Depth")
        out = CameraClearFlags::Depth;
    else if (s == "Nothing")
        out = CameraClearFlags::Nothing;
    else
        return false;
    return true;
}

bool SetCameraField(Camera& c, const std::string& f, const nlohmann::json& v) {
    float x = 0;
    bool b = false;
    if (f == "depth" && JsonFields::ReadFloat(v, x)) return c.SetDepth(x), true;
    if (f == "fieldOfView" && JsonFields::ReadFloat(v, x)) return c.SetFieldOfView(x), true;
    if (f == "orthographicSize" && JsonFields::ReadFloat(v, x)) return c.SetOrthographicSize(x), true;
    if (f == "nearClipPlane" && JsonFields::ReadFloat(v, x)) return c.SetNearClipPlane(x), true;
    if (f == "farClipPlane" && JsonFields::ReadFloat(v, x)) return c.SetFarClipPlane(x), true;
    if (f == "orthographic" && JsonFields::ReadBool(v, b)) return c.SetOrthographic(b), true;
    if (f == "cullingMask") {
        int32_t m = 0;
        if (!JsonFields::ReadLayerMask(v, m)) return false;
        c.SetCullingMask(m);
        return true;
    }
    if (f == "clearFlags") {
        CameraClearFlags cf;
        if (!ReadClearFlags(v, cf)) return false;
        c.SetClearFlags(cf);
        return true;
    }
    if (f == "backgroundColor") {
        Color col;
        if (!JsonFields::ReadColor(v, col)) return false;
        c.SetBackgroundColor(col);
        return true;
    }
    if (f == "rect") {
        Rect r;
        if (!JsonFields::ReadRect(v, r)) return false;
        c.SetRect(r);
        return true;
    }
    return false;
}

bool SetLightField(Light& l, const std::string& f, const nlohmann::json& v) {
    float x = 0;
    if (f == "intensity" && JsonFields::ReadFloat(v, x)) return l.SetIntensity(x), true;
    if (f == "range" && JsonFields::ReadFloat(v, x)) return l.SetRange(x), true;
    if (f == "spotAngle" && JsonFields::ReadFloat(v, x)) return l.SetSpotAngle(x), true;
    if (f == "color") {
        Color c;
        if (!JsonFields::ReadColor(v, c)) return false;
        l.SetColor(c);
        return true;
    }
    if (f == "type") {
        std::string s;
        int i = 0;
        if (JsonFields::ReadString(v, s)) {
            if (s == "Directional")
                l.SetType(LightType::Directional);
            else if (s == "Point")
                l.SetType(LightType::Point);
            else if (s == "Spot")
                l.SetType(LightType::Spot);
            else
                return false;
            return true;
        }
        if (!JsonFields::ReadInt(v, i) || i < 0 || i > 2) return false;
        l.SetType(static_cast<LightType>(i));
        return true;
    }
    if (f == "shadows") {
        int i = 0;
        if (!JsonFields::ReadInt(v, i) || i < 0 || i > 2) return false;
        l.SetShadows(static_cast<LightShadows>(i));
        return true;
    }
    if (f == "cullingMask") {
        int32_t m = 0;
        if (!JsonFields::ReadLayerMask(v, m)) return false;
        l.SetCullingMask(m);
        return true;
    }
    return false;
}

bool SetTextMeshField(TextMesh& t, const std::string& f, const nlohmann::json& v) {
    float x = 0;
    int i = 0;
    bool b = false;
    std::string s;
    if (f == "text" && JsonFields::ReadString(v, s)) return t.SetText(std::move(s)), true;
    if (f == "fontSize" && JsonFields::ReadInt(v, i)) return t.SetFontSize(i), true;
    if (f == "characterSize" && JsonFields::ReadFloat(v, x)) return t.SetCharacterSize(x), true;
    if (f == "richText" && JsonFields::ReadBool(v, b)) return t.SetRichText(b), true;
    if (f == "anchor" && JsonFields::ReadInt(v, i) && i >= 0 && i <= 8)
        return t.SetAnchor(static_cast<TextAnchor>(i)), true;
    if (f == "color") {
        Color c;
        if (!JsonFields::ReadColor(v, c)) return false;
        t.SetColor(c);
        return true;
    }
    return false;
}

}  // namespace

void RegisterEngineComponents() {
    ComponentRegistry::Register<Transform>("Transform");
    ComponentRegistry::Register<Camera>("Camera", &SetCameraField);
    ComponentRegistry::Register<Light>("Light", &SetLightField);
    ComponentRegistry::Register<TextMesh>("TextMesh", &SetTextMeshField);
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
