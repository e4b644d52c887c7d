/*
 * Converts the pipeline settings to a JSON object and back. WriteFields and ReadFields both walk
 * ForEachField, which pairs each key with its member, and the member's type picks the WriteOne or
 * ReadOne overload. A ReadOne that refuses a value leaves the member as it was.
 */
#include "engine/ForwardPipelineAsset.h"

namespace engine {

namespace {
using json = nlohmann::json;

bool ReadOne(const json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}
// A number written as 2.0 is refused because JSON holds it as a float, and 2147483648 is refused
// because it is one past the int range.
bool ReadOne(const json& v, int& out) {
    if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
    const auto i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int>(i);
    return true;
}
bool ReadOne(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
bool ReadOne(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}
bool ReadOne(const json& v, Vector3& out) {
    if (!v.is_object()) return false;
    // Starts from the current value, so {"y": 1} changes y alone. Working on a copy keeps a bad z
    // from leaving x and y half updated.
    Vector3 r = out;
    for (auto [key, ptr] : {std::pair{"x", &r.x}, std::pair{"y", &r.y}, std::pair{"z", &r.z}}) {
        auto it = v.find(key);
        if (it == v.end()) continue;
        if (!it->is_number()) return false;
        *ptr = it->get<float>();
    }
    out = r;
    return true;
}
bool ReadOne(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    // Collected aside so that one entry that is not a string leaves the old list whole.
    std::vector<std::string> r;
    for (const json& e : v) {
        if (!e.is_string()) return false;
        r.push_back(e.get<std::string>());
    }
    out = std::move(r);
    return true;
}
// Being no template, this overload wins over the generic one below for a Vector3.
json WriteOne(const Vector3& v) { return json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
template <typename T>
json WriteOne(const T& v) {
    return json(v);
}

// One list of the stored fields, for writing and reading alike.
template <typename A, typename F>
void ForEachField(A& a, F&& f) {
    f("m_RenderScale", a.m_RenderScale);
    f("m_MSAA", a.m_MSAA);
    f("m_SupportsHDR", a.m_SupportsHDR);
    f("m_SupportsCameraDepthTexture", a.m_SupportsCameraDepthTexture);
    f("m_SupportsCameraOpaqueTexture", a.m_SupportsCameraOpaqueTexture);
    f("m_ShadowDistance", a.m_ShadowDistance);
    f("m_ShadowCascadeCount", a.m_ShadowCascadeCount);
    f("m_Cascade4Split", a.m_Cascade4Split);
    f("m_MainLightShadowmapResolution", a.m_MainLightShadowmapResolution);
    f("m_AdditionalLightsPerObjectLimit", a.m_AdditionalLightsPerObjectLimit);
    f("m_SoftShadowsSupported", a.m_SoftShadowsSupported);
    f("m_ColorGradingMode", a.m_ColorGradingMode);
    f("m_RendererDataList", a.m_RendererDataList);
}
}  // namespace

json ForwardPipelineAsset::WriteFields() const {
    json out = json::object();
    ForEachField(*this, [&](const char* name, const auto& v) { out[name] = WriteOne(v); });
    return out;
}

// Reading goes on after a bad field, so a false result can still have changed the others. Absent
// keys keep their current values, and the messages for bad fields are appended to whatever error
// already holds.
bool ForwardPipelineAsset::ReadFields(const json& fields, std::string* error) {
    if (!fields.is_object()) {
        if (error) *error = "the settings are not an object";
        return false;
    }
    bool ok = true;
    ForEachField(*this, [&](const char* name, auto& v) {
        auto it = fields.find(name);
        if (it == fields.end() || ReadOne(*it, v)) return;
        ok = false;
        if (error) *error += std::string(error->empty() ? "" : ", ") + name + " has the wrong form";
    });
    return ok;
}

}  // namespace engine
