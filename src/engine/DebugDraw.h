#pragma once
// Developer-only drawing in the world: lines, wire boxes and solid boxes in
// colours, made by the registered drawers (DebugDrawer) in their OnDebugDraw.
// The engine runs that pass after the cameras, in the editor only (or when a
// tool switches it on). Nothing is drawn here: the shapes of the last pass
// are recorded, for tests and for a picture made from them afterwards.

#include <vector>

#include "engine/Object.h"

#include "engine/Color.h"
#include "engine/Vector3.h"

namespace engine {

class Component;

class DebugDraw {
public:
    enum class Kind { Line, WireCube, Cube };
    struct Shape {
        Kind kind = Kind::Line;
        Vector3 a;  // line start, or box centre
        Vector3 b;  // line end, or box size
        Color color;
    };

    // The colour of the shapes drawn after it (white at the start of a pass).
    static void SetColor(const Color& c);
    static Color GetColor();
    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawWireCube(const Vector3& center, const Vector3& size);
    static void DrawCube(const Vector3& center, const Vector3& size);

    static const std::vector<Shape>& Shapes();
    // Whether the engine runs the pass: in the editor, or when switched on.
    static bool IsPassOn();
    static void SetForcedOn(bool on);
    // `drawer` is a component that is also a DebugDrawer; registered once.
    static void AddDrawer(Component* drawer);
    // Run by the engine: the pass's shapes replace the last pass's.
    static void RunPass();
    static void Reset();
};

}  // namespace engine
