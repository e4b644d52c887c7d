#pragma once
// A draggable item. When a drag starts, the item (or, with cloneOnDrag, a
// copy of it) leaves its parent for the drag root, follows the pointer and,
// on release, lands in the drop container under the pointer, or else goes
// back to where it came from (a copy dropped nowhere is destroyed). The
// grids and tables it leaves and joins are laid out again.

#include <array>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"

namespace toolkit {

class UIWidget;

class UIDragDropItem : public engine::SwitchableComponent {
public:
    enum class Restriction { None, Horizontal, Vertical, PressAndHold };

    Restriction restriction = Restriction::None;
    bool cloneOnDrag = false;
    float pressAndHoldDelay = 1;
    bool interactable = true;
    // False: the drag keeps the item inside the screen.
    bool canDragOutScreen = true;
    // Parent for drag copies (none: beside the original).
    engine::Ref<engine::Transform> clonePatent;
    engine::Ref<engine::Transform> mContainerMain;
    engine::Ref<UIWidget> mWidget;

    bool isDragging() const { return mDragging; }
    // The parent the item came from during a drag.
    engine::Transform* dragParent() const { return mParent.get(); }
    // minX, maxX, minY, maxY of a drag kept on screen.
    std::array<float, 4> GetDragLimitDistance() const;

    // Starts a drag of this item (or a copy); returns the item dragged.
    UIDragDropItem* StartDragging();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIDragDropItem>& f);

protected:
    void Start() override;
    virtual void OnDragDropStart();
    virtual void OnDragDropMove(engine::Vector2 delta);
    // surface: the object under the pointer on release (may be null).
    virtual void OnDragDropRelease(engine::GameObject* surface);
    virtual void OnDragDropEnd() {}

private:
    void SetInteractive(bool on);
    static void Relayout(engine::Transform* t);
    engine::Ref<engine::Transform> mParent;
    bool mDragging = false;
    bool mPressed = false;
    bool mIsClone = false;
    engine::Ref<UIDragDropItem> mDragClone;
    float mPressTime = 0;
};

}  // namespace toolkit
