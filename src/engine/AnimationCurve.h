#pragma once
// Keyed curve: keys kept sorted by time, Hermite segments from the keys'
// tangents, constant before the first and after the last key.

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float inT = 0, float outT = 0) : time(t), value(v), inTangent(inT), outTangent(outT) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // The toolkit's default easing: 0 at 0, 1 at 1, flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    // A curve from a document: an array of keys, each [time, value] or
    // [time, value, inTangent, outTangent] or an object with those names; a
    // key without tangents is flat. False (and `out` unchanged) for anything
    // else: a key that is not finite, two keys at one time, too many keys.
    static bool FromJson(const nlohmann::json& v, AnimationCurve& out);
    static constexpr int kMaxDocumentKeys = 1024;

    // Index of the new key, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);  // out of range: nothing
    int MoveKey(int index, const Keyframe& key);
    int length() const { return static_cast<int>(m_keys.size()); }
    const std::vector<Keyframe>& keys() const { return m_keys; }
    void SetKeys(std::vector<Keyframe> keys);
    float Evaluate(float time) const;
    // The time of the last key; false for a curve without keys.
    bool GetEndTime(float& out) const {
        if (m_keys.empty()) return false;
        out = m_keys.back().time;
        return true;
    }

private:
    // Mirrors the key count and the first two keys after every change.
    void Sync();
    static float Segment(const Keyframe& a, const Keyframe& b, float time);

    std::vector<Keyframe> m_keys;
    // Most curves have two keys: kept beside the curve, evaluating them
    // reads no second block of memory (a frame evaluates thousands).
    Keyframe m_near[2];
    int m_count = 0;
    // Two keys: the segment as a cubic in (time - first key) / length, so
    // an evaluation is one multiply and a Horner step, no division.
    float m_invLength = 0;
    float m_poly[4] = {0, 0, 0, 0};
    bool m_stepped = false;
};

}  // namespace engine
