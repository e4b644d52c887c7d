#pragma once
// Helpers of the UI hierarchy: attaching objects, adding children and
// widgets, finding the camera that draws a layer, widget bounds.

#include <array>
#include <climits>
#include <string>

#include "engine/Bounds.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace toolkit {

class UICamera;
class UIWidget;

class UIKit {
public:
    static void SetLayer(engine::GameObject* go, int layer);
    // Parents go under parent with zero position, no rotation, unit scale and
    // the parent's layer on go and all below it.
    static void Attach(engine::GameObject* go, engine::Transform* parent);
    // A new child (or a copy of the template) attached under parent.
    static engine::Ref<engine::GameObject> AddChild(engine::GameObject* parent, engine::GameObject* templ = nullptr);
    // A child carrying a new widget of kind T at that depth (INT_MIN: above
    // every widget under parent).
    template <typename T>
    static engine::Ref<T> AddWidget(engine::GameObject* parent, int depth = INT_MIN) {
        if (depth == INT_MIN) depth = CalculateNextDepth(parent);
        engine::Ref<engine::GameObject> go = AddChild(parent);
        go->SetName(engine::ComponentRegistry::TypeOf<T>().name.empty() ? "Widget"
                                                                        : engine::ComponentRegistry::TypeOf<T>().name);
        engine::Ref<T> w = go->AddComponent<T>();
        w->SetDepth(depth);
        return w;
    }
    static int CalculateNextDepth(engine::GameObject* go);
    // The UI camera whose camera draws that layer, or null.
    static UICamera* FindUICameraForLayer(int layer);
    static engine::Ref<engine::Camera> FindCameraForLayer(int layer);
    // World corners of the container, or of the view of the camera drawing go.
    static bool ContainerCorners(const UIWidget* container, engine::GameObject* go,
                                 std::array<engine::Vector3, 4>* out);
    // Puts a new UI object under the root of the hierarchy that draws its
    // layer (unit scale, zero position, layer copied down); false when no
    // such hierarchy exists (the object is left where it was).
    static bool AttachToUIHierarchy(engine::GameObject* go);
    // A root (UIViewRoot) with a UI camera child drawing that layer.
    static engine::Ref<engine::GameObject> CreateUI(int layer, int manualHeight = 720);
    // Bounds of the widgets under content, in relativeTo's space; widgets
    // with isCalculateBounds off add no rectangle.
    static engine::Bounds CalculateRelativeWidgetBounds(engine::Transform* relativeTo, engine::Transform* content);
    // The same, also counting widgets on inactive objects when asked.
    static engine::Bounds CalculateRelativeWidgetBounds(engine::Transform* relativeTo, engine::Transform* content,
                                                        bool considerInactive);
};

}  // namespace toolkit
