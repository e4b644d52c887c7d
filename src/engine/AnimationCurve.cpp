/*
 * Stores keys in strictly rising time order and evaluates the cubic between the two keys around a
 * time. Every change to the keys ends in Sync, which refreshes a small cache. Evaluate answers
 * from that cache alone for up to two keys, and otherwise does a binary search and hands the pair
 * to Segment. A change that skipped Sync would leave Evaluate reading old keys.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With equal times the slope falls back to 0 instead of dividing by zero; AddKey then refuses
    // the second key, which leaves a constant v0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({Keyframe(t0, v, 0, 0), Keyframe(t1, v, 0, 0)});
}

bool AnimationCurve::FromJson(const nlohmann::json& v, AnimationCurve& out) {
    if (!v.is_array() || v.size() > size_t(kMaxDocumentKeys)) return false;
    // The finite check comes after narrowing to float, so a number too large for a float is
    // refused as well.
    auto number = [](const nlohmann::json& n, float& f) {
        if (!n.is_number()) return false;
        f = n.get<float>();
        return std::isfinite(f);
    };
    // Keys gather in a local curve, so a bad key halfway through leaves the caller's curve
    // untouched. They may come in any order, because AddKey sorts them.
    AnimationCurve curve;
    for (const nlohmann::json& k : v) {
        Keyframe key;
        if (k.is_array()) {
            if ((k.size() != 2 && k.size() != 4) || !number(k[0], key.time) || !number(k[1], key.value)) return false;
            if (k.size() == 4 && (!number(k[2], key.inTangent) || !number(k[3], key.outTangent))) return false;
        } else if (k.is_object()) {
            if (!k.contains("time") || !k.contains("value") || !number(k["time"], key.time) ||
                !number(k["value"], key.value))
                return false;
            if (k.contains("inTangent") && !number(k["inTangent"], key.inTangent)) return false;
            if (k.contains("outTangent") && !number(k["outTangent"], key.outTangent)) return false;
        } else {
            return false;
        }
        if (curve.AddKey(key) < 0) return false;
    }
    out = std::move(curve);
    return true;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    m_keys.clear();
    for (const Keyframe& k : keys) AddKey(k);
    // Needed for an empty list, where no AddKey call has run Sync.
    Sync();
}

// The cubic is built only for exactly two keys, whose times differ because AddKey refuses equal
// ones, so dt is above zero. Keys (0, 0) and (2, 1) with flat tangents give m_invLength 0.5 and
// coefficients 0, 0, 3, -2; at time 1, t is 0.5 and the result 0.5.
void AnimationCurve::Sync() {
    m_count = static_cast<int>(m_keys.size());
    for (int i = 0; i < 2 && i < m_count; ++i) m_near[i] = m_keys[static_cast<size_t>(i)];
    if (m_count != 2) return;
    const Keyframe& a = m_near[0];
    const Keyframe& b = m_near[1];
    const float dt = b.time - a.time;
    m_invLength = 1.0f / dt;
    m_stepped = !std::isfinite(a.outTangent) || !std::isfinite(b.inTangent);
    // The Hermite basis gathered by powers of t.
    const float m0 = dt * a.outTangent, m1 = dt * b.inTangent;
    m_poly[0] = a.value;
    m_poly[1] = m0;
    m_poly[2] = 3 * (b.value - a.value) - 2 * m0 - m1;
    m_poly[3] = 2 * (a.value - b.value) + m0 + m1;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // Finds the first key not earlier than the new one, which is both the only place a clash can
    // be and the slot that keeps the order.
    auto it =
        std::lower_bound(m_keys.begin(), m_keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_keys.end() && it->time == key.time) return -1;
    it = m_keys.insert(it, key);
    const int at = static_cast<int>(it - m_keys.begin());
    Sync();
    return at;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    m_keys.erase(m_keys.begin() + index);
    Sync();
}

// The old key goes first so that it can't clash with its own time. The index may change: with keys
// at 0, 1 and 2, moving key 0 to 1.5 returns 1.
int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    m_keys.erase(m_keys.begin() + index);
    const int at = AddKey(key);
    Sync();  // AddKey refused a clash: the removal still counts
    return at;
}

float AnimationCurve::Segment(const Keyframe& a, const Keyframe& b, float time) {
    const float dt = b.time - a.time;
    const float t = (time - a.time) / dt;
    const float t2 = t * t, t3 = t2 * t;
    // Hermite basis with tangents scaled to the segment's length.
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float AnimationCurve::Evaluate(float time) const {
    if (m_count <= 2) {
        if (m_count == 0) return 0.0f;
        // With a single key these two tests cover every time, so the cubic, which may be left from
        // an earlier pair, isn't read.
        if (time <= m_near[0].time) return m_near[0].value;
        if (time >= m_near[m_count - 1].time) return m_near[m_count - 1].value;
        if (m_stepped) return m_near[0].value;
        const float t = (time - m_near[0].time) * m_invLength;
        return ((m_poly[3] * t + m_poly[2]) * t + m_poly[1]) * t + m_poly[0];
    }
    if (time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    // The end tests above guarantee a key on both sides. A time exactly on an inner key starts
    // that key's segment, so a stepped curve changes value right there.
    auto hi =
        std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return Segment(*(hi - 1), *hi, time);
}

}  // namespace engine
