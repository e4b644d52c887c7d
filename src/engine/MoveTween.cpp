/*
 * Moves an object toward a target frame by frame. Update adds up time, waits out the delay, calls
 * BeginMove once to fix the start and duration, then turns elapsed time into a fraction u that
 * Place maps to a position. m_stopped is the shared end mark: it is set before Destroy, so a tween
 * still attached neither moves nor counts.
 */
#include "engine/MoveTween.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {

constexpr int kSamplesPerSegment = 32;

// Runs from b at t = 0 to c at t = 1; a and d only shape the bend.
Vector3 CatmullRom(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (b * 2.0f + (c - a) * t + (a * 2.0f - b * 5.0f + c * 4.0f - d) * t2 + (b * 3.0f - a - c * 3.0f + d) * t3) *
           0.5f;
}

}  // namespace

Vector3 MoveTween::PathPoint(const std::vector<Vector3>& p, float u) {
    if (p.empty()) return {};
    if (p.size() == 1) return p[0];
    const int segments = static_cast<int>(p.size()) - 1;
    u = std::clamp(u, 0.0f, 1.0f);
    // Four points make three segments: u = 0.5 gives 1.5, so s = 1 and t = 0.5. At u = 1 the cap
    // keeps s at 2 with t = 1, the last point.
    const int s = std::min(static_cast<int>(std::floor(u * float(segments))), segments - 1);
    const float t = u * float(segments) - float(s);
    const size_t i = static_cast<size_t>(s);
    // Phantom end points mirror the first and last segment.
    const Vector3 a = i == 0 ? p[0] * 2.0f - p[1] : p[i - 1];
    const Vector3 d = i + 2 >= p.size() ? p[i + 1] * 2.0f - p[i] : p[i + 2];
    return CatmullRom(a, p[i], p[i + 1], d, t);
}

// Sums straight chords, so the result can fall slightly short of the true curve.
float MoveTween::PathLength(const std::vector<Vector3>& p) {
    if (p.size() < 2) return 0;
    const int n = kSamplesPerSegment * (static_cast<int>(p.size()) - 1);
    float length = 0;
    Vector3 last = p.front();
    for (int k = 1; k <= n; ++k) {
        const Vector3 q = PathPoint(p, float(k) / float(n));
        length += Vector3::Distance(last, q);
        last = q;
    }
    return length;
}

Ref<MoveTween> MoveTween::Begin(GameObject& go, MoveTweenSettings settings) {
    Ref<MoveTween> t = go.AddComponent<MoveTween>();
    t->m_settings = std::move(settings);
    return t;
}

void MoveTween::StopAll(GameObject& go) {
    for (const Ref<MoveTween>& t : go.GetComponents<MoveTween>()) {
        if (!t || t->m_stopped) continue;
        t->m_stopped = true;
        t->m_settings.onUpdate = nullptr;
        t->m_settings.onComplete = nullptr;
        GameObject::Destroy(t.get());
    }
}

int MoveTween::CountOn(const GameObject& go) {
    int n = 0;
    for (const Ref<MoveTween>& t : go.GetComponents<MoveTween>()) n += t && !t->m_stopped ? 1 : 0;
    return n;
}

void MoveTween::BeginMove() {
    m_moving = true;
    Transform* tr = GetTransform();
    m_from = tr ? tr->GetPosition() : Vector3();
    const float length =
        m_settings.path.size() >= 2 ? PathLength(m_settings.path) : Vector3::Distance(m_from, m_settings.position);
    // A length of 10 at speed 4 takes 2.5 seconds. A speed of zero or less gives 0, and Update
    // then arrives at once.
    m_duration = m_settings.speed > 0 ? length / m_settings.speed : 0.0f;
}

void MoveTween::Place(float u) {
    Transform* tr = GetTransform();
    if (!tr) return;
    Vector3 p;
    // Arrival uses position itself, whatever the path's last point is.
    if (u >= 1)
        p = m_settings.position;
    else if (m_settings.path.size() >= 2)
        p = PathPoint(m_settings.path, u);
    else
        p = m_from + (m_settings.position - m_from) * u;
    tr->SetPosition(p);
    if (m_settings.lookTarget && *m_settings.lookTarget != p) tr->LookAt(*m_settings.lookTarget);
}

void MoveTween::Update() {
    if (m_stopped) return;
    m_elapsed += Time::GetDeltaTime();
    if (m_elapsed <= m_settings.delay && m_settings.delay > 0) return;
    if (!m_moving) BeginMove();
    const float moved = m_elapsed - std::max(0.0f, m_settings.delay);
    const float u = m_duration > 0 ? std::min(1.0f, moved / m_duration) : 1.0f;
    Place(u);
    if (m_settings.onUpdate) {
        // A reaction may stop this tween (and start another).
        auto react = m_settings.onUpdate;
        react(m_settings);
        if (m_stopped) return;
    }
    if (u < 1) return;
    // Marked stopped before done runs, so a StopAll inside it skips this tween.
    m_stopped = true;
    auto done = std::move(m_settings.onComplete);
    GameObject::Destroy(this);
    if (done) done();
}

}  // namespace engine
