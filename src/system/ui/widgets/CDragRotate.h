#pragma once
// Turns its object about the world's vertical axis by mouse or touch drags
// on its collider, coasting after the release.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CDragRotate : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CDragRotate>& f);

    bool onDrag = false;
    float speed = 3;
    float limtInertiaSpeed = 2;
    float tempSpeed = 0;
    float axisX = 0;
    float axisY = 0;
    float cXY = 1;

    void StopRotationTween() {
        onDrag = false;
        tempSpeed = 0;
    }
    // A press on the collider began / the pointer drags on it.
    void OnMouseDown();
    void OnMouseDrag();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Update() override;
};
