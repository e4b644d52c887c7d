// Resize handles, dragging objects with the pointer, pinning and fitting to
// a container or the camera's view.

#include <gmock/gmock.h>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIObjectDragger.h"
#include "toolkit/layout/UIFitToSide.h"
#include "toolkit/layout/UIPinToSide.h"
#include "toolkit/layout/UIResizeHandle.h"

using engine::Input;
using engine::Vector3;
using support::ToolkitFixture;
using namespace toolkit;

// Compares the sizes and local positions that helper components give to widgets with hand-computed
// values. Resizing is a direct call, while pinning, fitting and dragging happen during Step, so a
// changed field or an injected pointer state shows its effect after the next frame.
class Helpers : public ToolkitFixture {};

TEST_F(Helpers, ResizeHandleKeepsTheFarEdgesAndTheLimits) {
    struct Case {
        UIWidget::Pivot handle;
        engine::Vector2 delta;
        int w, h;
        Vector3 pos;
    } cases[] = {
        {UIWidget::Pivot::BottomRight, {20, -10}, 120, 70, {10, -5, 0}},
        {UIWidget::Pivot::Left, {30, 5}, 70, 60, {15, 0, 0}},
        {UIWidget::Pivot::TopRight, {-200, 0}, 20, 60, {-40, 0, 0}},  // the minimum width
        {UIWidget::Pivot::Center, {50, 50}, 100, 60, {0, 0, 0}},
    };
    // With a centre pivot, half of a size change goes into the position. BottomRight by (20, -10):
    // 100 x 60 becomes 120 x 70 and the centre moves to (10, -5), so the left edge stays at -50
    // and the top at 30. TopRight by -200 stops at width 20 and centre -40, again with the left
    // edge at -50.
    for (const Case& c : cases) {
        auto w = Add("w", 0, 0, 100, 60, 1);
        auto handle = w->GetGameObject()->AddComponent<UIResizeHandle>();
        handle->target = w;
        handle->pivot = c.handle;
        handle->Resize(c.delta);
        EXPECT_EQ(w->width(), c.w) << static_cast<int>(c.handle);
        EXPECT_EQ(w->height(), c.h) << static_cast<int>(c.handle);
        EXPECT_EQ(w->GetTransform()->GetLocalPosition(), c.pos) << static_cast<int>(c.handle);
        engine::GameObject::DestroyImmediate(w->GetGameObject());
    }
}

TEST_F(Helpers, ObjectDraggerFollowsThePointerOnAllowedAxes) {
    for (Vector3 axes : {Vector3(1, 1, 0), Vector3(1, 0, 0)}) {
        auto w = Add("w", 0, 0, 100, 100, 1);
        w->GetGameObject()->AddComponent<UIObjectDragger>()->dragMovement = axes;
        MouseTo(0, 0);
        Step();
        Input::InjectMouseButton(0, true);
        Step();
        // This short move starts the drag. Its 10 pixels must not be lost: the widget has to end
        // the full 50 from its start, not 40.
        MouseTo(10, 0);
        Step();
        MouseTo(50, 30);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
        const Vector3 p = w->GetTransform()->GetLocalPosition();
        EXPECT_NEAR(p.x, 50 * axes.x, 1e-3);
        EXPECT_NEAR(p.y, 30 * axes.y, 1e-3);
        // The first widget ends at (50, 30), with its left edge still on the press point (0, 0),
        // so it has to go before the next one is dragged.
        engine::GameObject::DestroyImmediate(w->GetGameObject());
    }
}

TEST_F(Helpers, PinAndFitFollowTheContainerOrTheView) {
    auto box = Add("box", 100, 50, 200, 100, 1);  // (0, 0) to (200, 100)
    auto pinned = toolkit::UIKit::AddChild(panelGo.get());
    auto pin = pinned->AddComponent<UIPinToSide>();
    pin->container = box;
    pin->side = UIWidget::Pivot::TopRight;
    pin->pixelOffset = {-10, -10};
    Step();
    EXPECT_EQ(pinned->GetTransform()->GetLocalPosition(), Vector3(190, 90, 0));
    box->GetTransform()->SetLocalPosition({0, 0, 0});
    Step();
    EXPECT_EQ(pinned->GetTransform()->GetLocalPosition(), Vector3(90, 40, 0));
    // Without a container: the 1280x720 view, one unit a pixel.
    pin->container = nullptr;
    pin->side = UIWidget::Pivot::BottomLeft;
    pin->pixelOffset = {};
    Step();
    EXPECT_EQ(pinned->GetTransform()->GetLocalPosition(), Vector3(-640, -360, 0));

    auto fitted = Add("fit", 0, 0, 10, 10, 1);
    auto fit = fitted->GetGameObject()->AddComponent<UIFitToSide>();
    fit->container = box;
    fit->relativeSize = {0.5f, 1};
    fit->border = {5, 5};
    Step();
    // Border comes off both sides after scaling: 200 * 0.5 - 2 * 5 = 90 and 100 * 1 - 2 * 5 = 90.
    EXPECT_EQ(fitted->width(), 90);
    EXPECT_EQ(fitted->height(), 90);
    fit->style = UIFitToSide::Style::Horizontal;
    fit->container = nullptr;
    Step();
    // The view gives 1280 * 0.5 - 10 = 630. The height keeps its 90, as fitting it too would give
    // 710.
    EXPECT_EQ(fitted->width(), 630);
    EXPECT_EQ(fitted->height(), 90);
}
