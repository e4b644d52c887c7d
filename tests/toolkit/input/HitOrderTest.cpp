// The UI camera's hit test against a plain walk written here: every hit box
// in list order, its placement composed from the local values up the parent
// chain (no cached matrices), the deepest hit winning and the first of equal
// depths kept. A randomised screen of widgets under several panels, some
// turned, tilted, scaled to nothing, clipped, hidden or switched off, with
// moves, turns and reparenting between presses.

#include <cmath>
#include <climits>
#include <random>
#include <vector>

#include "toolkit/ToolkitFixture.h"

using engine::Vector2;
using engine::Vector3;
using support::ToolkitFixture;
using toolkit::UICamera;
using toolkit::UIHitBox;
using toolkit::UIPanel;

namespace {

// With translation for a point, without for a direction (so that a small
// axis is not the difference of two large points).
Vector3 World(const engine::Transform* t, Vector3 p, bool point) {
    for (; t; t = t->GetParent()) {
        const Vector3 s = t->GetLocalScale();
        p = t->GetLocalRotation() * Vector3(p.x * s.x, p.y * s.y, p.z * s.z);
        if (point) p = p + t->GetLocalPosition();
    }
    return p;
}

double Dot(Vector3 a, Vector3 b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

struct Plane {
    Vector3 o, ax, ay, n;
};

Plane PlaneOf(const engine::Transform* t) {
    Plane p;
    p.o = World(t, {0, 0, 0}, true);
    p.ax = World(t, {1, 0, 0}, false);
    p.ay = World(t, {0, 1, 0}, false);
    p.n = Vector3::Cross(p.ax, p.ay);
    return p;
}

// Local x, y of a world point projected onto the plane: d = x ax + y ay,
// solved by the normal equations.
void Project(const Plane& p, Vector3 world, double* x, double* y) {
    const Vector3 d = world - p.o;
    const double a11 = Dot(p.ax, p.ax), a12 = Dot(p.ax, p.ay), a22 = Dot(p.ay, p.ay);
    const double b1 = Dot(d, p.ax), b2 = Dot(d, p.ay);
    const double det = a11 * a22 - a12 * a12;
    *x = (b1 * a22 - b2 * a12) / det;
    *y = (a11 * b2 - a12 * b1) / det;
}

// Local x, y of the point where the ray meets t's xy plane; false on a miss.
bool PlaneHit(const engine::Transform* t, const engine::Ray& ray, double* x, double* y, Vector3* world) {
    const Plane p = PlaneOf(t);
    if (Dot(p.n, p.n) <= 1e-30) return false;
    const double denom = Dot(ray.direction, p.n);
    if (std::fabs(denom) < 1e-9 * std::sqrt(Dot(p.n, p.n))) return false;
    const double k = Dot(p.o - ray.origin, p.n) / denom;
    *world = ray.origin + ray.direction * static_cast<float>(k);
    Project(p, *world, x, y);
    return true;
}

engine::GameObject* PlainWalk(Vector2 screen) {
    UICamera* uc = UICamera::list().front();
    engine::Camera* cam = uc->cachedCamera();
    const engine::Rect px = cam->GetPixelRect();
    if (screen.x < px.xMin() || screen.y < px.yMin() || screen.x > px.xMax() || screen.y > px.yMax()) return nullptr;
    const engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    const int32_t mask = cam->GetCullingMask() & uc->eventReceiverMask;
    constexpr double e = 1e-3;
    engine::GameObject* best = nullptr;
    int bestDepth = INT_MIN;
    for (UIHitBox* box : UIHitBox::list()) {
        engine::GameObject* go = box->GetGameObject();
        if (!box->IsActiveAndEnabled() || !(mask & (1 << go->GetLayer()))) continue;
        double lx, ly;
        Vector3 hit;
        if (!PlaneHit(go->GetTransform(), ray, &lx, &ly, &hit)) continue;
        float x0, y0, x1, y1;
        box->GetLocalRect(&x0, &y0, &x1, &y1);
        if (lx < x0 - e || lx > x1 + e || ly < y0 - e || ly > y1 + e) continue;
        toolkit::UIWidget* w = box->widget();
        if (w && w->panel() && w->panel()->clipping() != UIPanel::Clipping::None) {
            const Plane p = PlaneOf(w->panel()->GetTransform());
            if (Dot(p.n, p.n) <= 1e-30) continue;
            double px, py;
            Project(p, hit, &px, &py);
            const engine::Vector4 r = w->panel()->finalClipRegion();
            if (std::fabs(px - r.x) > r.z / 2 + e || std::fabs(py - r.y) > r.w / 2 + e) continue;
        }
        if (w && w->finalAlpha() <= 0.001f) continue;
        const int d = box->depth();
        if (best && d <= bestDepth) continue;
        best = go;
        bestDepth = d;
    }
    return best;
}

}  // namespace

class HitOrder : public ToolkitFixture {};

TEST_F(HitOrder, PicksWhatAPlainWalkPicksThroughMovesAndReparenting) {
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<engine::Ref<engine::GameObject>> parents{panelGo};
    for (int p = 0; p < 4; ++p) {
        auto go = toolkit::UIKit::AddChild(root.get());
        auto pn = go->AddComponent<UIPanel>();
        pn->SetDepth(static_cast<int>(rng() % 5));
        if (p == 1) {
            pn->SetClipping(UIPanel::Clipping::SoftClip);
            pn->SetBaseClipRegion({50, -20, 500, 300});
        }
        if (p == 2) go->GetTransform()->SetLocalEulerAngles({0, 0, 20});
        parents.push_back(go);
    }
    std::vector<engine::Ref<toolkit::UIWidget>> widgets;
    for (int i = 0; i < 160; ++i) {
        engine::GameObject* parent = parents[rng() % parents.size()].get();
        if (i > 20 && rng() % 5 == 0) parent = widgets[rng() % widgets.size()]->GetGameObject();  // nested
        auto w = Add("w" + std::to_string(i), uniform(-600, 600), uniform(-340, 340), 20 + int(rng() % 140),
                     20 + int(rng() % 140), static_cast<int>(rng() % 12), parent);
        switch (rng() % 12) {
            case 0:
                w->GetTransform()->SetLocalEulerAngles({0, 0, uniform(0, 360)});
                break;
            case 1:
                w->GetTransform()->SetLocalEulerAngles({uniform(-40, 40), 0, 0});  // tilted away
                break;
            case 2:
                w->GetTransform()->SetLocalScale({uniform(0.3f, 2), uniform(0.3f, 2), 1});
                break;
            case 3:
                w->SetAlpha(0);
                break;
            case 4:
                w->GetGameObject()->GetComponent<UIHitBox>()->SetEnabled(false);
                break;
            case 5: {
                auto box = w->GetGameObject()->GetComponent<UIHitBox>();
                box->autoResize = false;
                box->center = {uniform(-30, 30), uniform(-30, 30)};
                box->size = {uniform(10, 200), uniform(10, 200)};
                break;
            }
            default:
                break;
        }
        widgets.push_back(w);
    }
    Step();

    int hits = 0, compared = 0;
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 25; ++k) {
            Vector2 at;
            if (k % 2) {  // on a widget, where hits and overlaps are
                const Vector3 s = UICamera::list().front()->cachedCamera()->WorldToScreenPoint(
                    widgets[rng() % widgets.size()]->GetTransform()->GetPosition());
                at = {s.x + uniform(-25, 25), s.y + uniform(-25, 25)};
            } else {
                at = {uniform(0, 1280), uniform(0, 720)};
            }
            engine::GameObject* want = PlainWalk(at);
            ASSERT_EQ(UICamera::Raycast(at), want) << "round " << round << " press " << k;
            hits += want != nullptr;
            ++compared;
        }
        // Between presses, within the frame: moves, turns, resizes, depths and reparenting.
        for (int m = 0; m < 6; ++m) {
            toolkit::UIWidget* w = widgets[rng() % widgets.size()].get();
            engine::Transform* t = w->GetTransform();
            switch (rng() % 7) {
                case 0:
                    t->SetLocalPosition({uniform(-600, 600), uniform(-340, 340), 0});
                    break;
                case 1:
                    t->SetLocalEulerAngles({0, 0, uniform(0, 360)});
                    break;
                case 2:
                    t->SetLocalScale(rng() % 3 ? Vector3(uniform(0.5f, 1.5f), uniform(0.5f, 1.5f), 1) : Vector3());
                    break;
                case 3:
                    w->SetDimensions(20 + int(rng() % 140), 20 + int(rng() % 140));
                    break;
                case 4:
                    w->SetDepth(static_cast<int>(rng() % 12));
                    break;
                case 5:
                    parents[rng() % parents.size()]->GetTransform()->SetLocalPosition(
                        {uniform(-60, 60), uniform(-60, 60), 0});
                    break;
                default:
                    t->SetParent(parents[rng() % parents.size()]->GetTransform(), false);
                    break;
            }
        }
        if (round % 5 == 4) Step();  // and across frames, where panels take in their widgets
    }
    EXPECT_EQ(compared, 60 * 25);
    EXPECT_GT(hits, compared / 4);  // the walk had hits to agree on
}
