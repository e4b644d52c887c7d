/*
 * Records coloured shapes into one shared list, which each pass clears and the registered drawers
 * fill again through their hook. Drawers are held as handles and dropped at the end of a pass once
 * destroyed. The state has no lock, so drawing and passes belong on one thread.
 */
#include "engine/DebugDraw.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/DebugDrawer.h"
#include "engine/HookCall.h"

namespace engine {

namespace {

struct State {
    std::vector<DebugDraw::Shape> shapes;
    std::vector<Ref<Component>> drawers;
    Color color = Color::white();
    bool forced = false;
};

State& S() {
    static State s;
    return s;
}

// The colour is copied at the call, so a later SetColor leaves the shapes already recorded as they
// are.
void Add(DebugDraw::Kind kind, const Vector3& a, const Vector3& b) { S().shapes.push_back({kind, a, b, S().color}); }

}  // namespace

void DebugDraw::SetColor(const Color& c) { S().color = c; }
Color DebugDraw::GetColor() { return S().color; }
void DebugDraw::DrawLine(const Vector3& from, const Vector3& to) { Add(Kind::Line, from, to); }
void DebugDraw::DrawWireCube(const Vector3& center, const Vector3& size) { Add(Kind::WireCube, center, size); }
void DebugDraw::DrawCube(const Vector3& center, const Vector3& size) { Add(Kind::Cube, center, size); }
const std::vector<DebugDraw::Shape>& DebugDraw::Shapes() { return S().shapes; }
bool DebugDraw::IsPassOn() { return S().forced || Application::IsEditor(); }
void DebugDraw::SetForcedOn(bool on) { S().forced = on; }

void DebugDraw::AddDrawer(Component* drawer) {
    if (!drawer || !dynamic_cast<DebugDrawer*>(drawer)) return;
    auto& d = S().drawers;
    if (std::find(d.begin(), d.end(), Ref<Component>(drawer)) == d.end()) d.emplace_back(drawer);
}

void DebugDraw::RunPass() {
    State& s = S();
    // The buffer is kept: a grid drawer records tens of thousands a pass.
    s.shapes.clear();
    s.color = Color::white();
    // A drawer added by another during the pass draws from the next one.
    const size_t n = s.drawers.size();
    // Walked by index, as a hook that adds a drawer may move the vector's storage.
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.drawers[i].get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* d = dynamic_cast<DebugDrawer*>(c);
        CallHook(*c, "OnDebugDraw", [d] { d->OnDebugDraw(); });
    }
    // Erased only after the loop, so that no index shifts while hooks run.
    std::erase_if(s.drawers, [](const Ref<Component>& c) { return !c; });
}

void DebugDraw::Reset() {
    S().drawers.clear();
    S().shapes.clear();
    // RunPass keeps the buffer between passes; here its memory is given back as well.
    S().shapes.shrink_to_fit();
    S().color = Color::white();
    S().forced = false;
}

}  // namespace engine
