#pragma once
// A scroll view on a clipping panel's object: drags move the panel's object
// and shift its clip offset the other way, so the children slide under a
// fixed window. Releasing keeps the drag's momentum, and content dragged
// past its bounds springs back inside. The drag amount (0..1 per axis, 0 at
// the left and the top) is what the scroll bars show and set.

#include <functional>

#include "engine/Bounds.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "toolkit/widgets/UIScrollBar.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIPanel;

class UIScrollView : public engine::SwitchableComponent {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted, Custom };
    enum class DragEffect { None, Momentum, MomentumAndSpring };
    enum class ShowCondition { Always, OnlyIfNeeded, WhenDragging };

    // Decay of the momentum after release, per mille of the speed per ms.
    static constexpr float kMomentumDecay = 9;
    // Strength of the spring that pulls content back inside its bounds.
    static constexpr float kSpringStrength = 13;

    Movement movement = Movement::Horizontal;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    bool smoothDragStart = false;
    // Share (percent) of the drag speed kept when the finger lifts.
    float momentumAmount = 100;
    float scrollWheelFactor = 0.25f;
    engine::Vector2 customMovement{1, 0};
    engine::Ref<UIProgressBar> horizontalScrollBar;
    engine::Ref<UIProgressBar> verticalScrollBar;
    ShowCondition showScrollBars = ShowCondition::OnlyIfNeeded;
    // Where content that fits rests, and where ResetPosition puts any content.
    UIWidget::Pivot contentPivot = UIWidget::Pivot::TopLeft;

    std::function<void()> onDragStarted, onDragFinished, onMomentumMove, onStoppedMoving;

    UIPanel* panel() const;
    bool isDragging() const { return mPressed && mDragStarted; }
    bool isPressed() const { return mPressed; }
    engine::Vector3 currentMomentum() const { return mMomentum; }
    void SetCurrentMomentum(engine::Vector3 m) { mMomentum = m; }

    // Bounds of the widgets below, in this object's space; kept until
    // InvalidateBounds (the content changed).
    const engine::Bounds& bounds();
    void InvalidateBounds() { mCalculatedBounds = false; }

    bool canMoveHorizontally() const {
        return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
               (movement == Movement::Custom && customMovement.x != 0);
    }
    bool canMoveVertically() const {
        return movement == Movement::Vertical || movement == Movement::Unrestricted ||
               (movement == Movement::Custom && customMovement.y != 0);
    }
    // Moves only when the content is larger than the view on that axis.
    bool shouldMoveHorizontally();
    bool shouldMoveVertically();

    // Offset that brings the clip window back inside the content (zero when
    // it is inside), in this object's space.
    engine::Vector3 ConstrainOffset();
    // Brings the content back inside at once or by spring; false when it
    // already was inside.
    bool RestrictWithinBounds(bool instant, bool horizontal = true, bool vertical = true);
    void DisableSpring();

    // Drag amount from the content's place in the window; x 0 = left, y 0 = top.
    engine::Vector2 GetDragAmount();
    void SetDragAmount(float x, float y, bool updateScrollbars);
    // Part of the content shown on each axis (1 when it fits).
    engine::Vector2 GetVisibleShare();
    void UpdateScrollbars(bool recalculateBounds);
    // The content's contentPivot corner on the window's, with the bounds
    // recomputed (the top-left by default).
    void ResetPosition();
    // Write-only value forms: one axis set, the other to 0, bars untouched.
    void SetScrollX(float v) { SetDragAmount(v, 0, false); }
    void SetScrollY(float v) { SetDragAmount(0, v, false); }

    // Moves the content by a local offset (the clip offset follows).
    void MoveRelative(engine::Vector3 relative);
    void MoveAbsolute(engine::Vector3 worldOffset);

    // Input, usually forwarded by UIDragScrollView on the children.
    void Press(bool pressed);
    void Drag();
    void Scroll(float delta);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIScrollView>& f);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateFrame() override;

private:
    // The pointer on the plane of this object, in the parent's space.
    bool PointerOnPlane(engine::Vector3* local) const;
    void OnScrollBarChange(bool horizontal);
    void ShowBars(bool dragging);

    engine::Bounds mBounds;
    bool mCalculatedBounds = false;
    bool mPressed = false;
    bool mDragStarted = false;
    bool mIgnoreBars = false;
    void HookBars();
    UIProgressBar* mHookedH = nullptr;
    UIProgressBar* mHookedV = nullptr;
    bool mMoving = false;
    engine::Vector3 mLastPos;
    engine::Vector3 mMomentum;
};

}  // namespace toolkit
