// Camera helpers: panning a camera by drags with momentum and a spring back
// inside its root's widgets, the viewport that follows two corners, and the
// orthographic size that follows the screen height.

#include <gmock/gmock.h>

#include "engine/Screen.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UICameraPan.h"
#include "toolkit/input/UICameraPanSurface.h"
#include "toolkit/layout/UIPixelPerfectCamera.h"
#include "toolkit/layout/UIViewportFollower.h"

using engine::Input;
using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using namespace toolkit;

namespace {
// The map camera: orthographic size 100 on the 1280x720 screen, so its view
// is 355.56 x 200 units and one screen pixel is 200/720 of a unit.
constexpr float kHalfW = 100.0f * 1280 / 720, kHalfH = 100, kUnitsPerPixel = 200.0f / 720;
constexpr int kMapLayer = 8;
}  // namespace

class CameraPan : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        map = engine::GameObject::Create("Map");
        map->SetLayer(kMapLayer);
        auto area = UIKit::AddWidget<UIWidget>(map.get(), 0);
        area->SetDimensions(1000, 600);  // x -500..500, y -300..300
        mapArea = area;
        auto camGo = engine::GameObject::Create("Map Camera");
        camGo->GetTransform()->SetPosition({0, 0, -10});
        cam = camGo->AddComponent<engine::Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(100);
        cam->SetCullingMask(1 << kMapLayer);
        pan = camGo->AddComponent<UICameraPan>();
        pan->rootForBounds = Ref<engine::Transform>(map->GetTransform());
        auto surface = Add("surface", 0, 0, 1280, 720, 1);
        surface->GetGameObject()->AddComponent<UICameraPanSurface>()->target = pan;
        Step();
    }
    float X() const { return cam->GetTransform()->GetPosition().x; }
    // Presses at the centre, moves dx pixels per frame for n frames, releases;
    // returns the camera's x before the release (whose frame already coasts).
    float DragBy(float dx, int n) {
        MouseTo(0, 0);
        Step();
        Input::InjectMouseButton(0, true);
        Step();
        for (int i = 1; i <= n; ++i) {
            MouseTo(dx * i, 0);
            Step();
        }
        const float x = X();
        Input::InjectMouseButton(0, false);
        Step();
        return x;
    }
    bool Resting() const { return !pan->isSpringing() && pan->currentMomentum().sqrMagnitude() == 0; }

    Ref<engine::GameObject> map;
    Ref<UIWidget> mapArea;
    Ref<engine::Camera> cam;
    Ref<UICameraPan> pan;
};

TEST_F(CameraPan, ConstrainOffsetKeepsTheViewInsideOrCentresIt) {
    struct Case {
        Vector3 camera;
        int w, h;
        engine::Vector2 scale;
        Vector3 offset;
    } cases[] = {
        {{0, 0, -10}, 1000, 600, {1, 1}, {0, 0, 0}},
        {{400, 0, -10}, 1000, 600, {1, 1}, {500 - (400 + kHalfW), 0, 0}},
        {{-400, -250, -10}, 1000, 600, {1, 1}, {-500 - (-400 - kHalfW), -300 - (-250 - kHalfH), 0}},
        {{0, -250, -10}, 1000, 600, {1, 0}, {0, 0, 0}},    // a locked axis is left alone
        {{30, 20, -10}, 200, 100, {1, 1}, {-30, -20, 0}},  // a smaller map is centred
    };
    for (const Case& c : cases) {
        cam->GetTransform()->SetPosition(c.camera);
        mapArea->SetDimensions(c.w, c.h);
        pan->scale = c.scale;
        const Vector3 s = pan->CalculateConstrainOffset();
        EXPECT_NEAR(s.x, c.offset.x, 1e-3) << c.camera.x << "," << c.camera.y;
        EXPECT_NEAR(s.y, c.offset.y, 1e-3) << c.camera.x << "," << c.camera.y;
        EXPECT_EQ(pan->ConstrainToBounds(true), c.offset.sqrMagnitude() > 0.0001f);
        EXPECT_EQ(pan->CalculateConstrainOffset().sqrMagnitude(), 0);
    }
    // Nothing under the root (or no root): the camera is free.
    cam->GetTransform()->SetPosition({900, 0, -10});
    mapArea->SetEnabled(false);
    EXPECT_EQ(pan->CalculateConstrainOffset().sqrMagnitude(), 0);
    mapArea->SetEnabled(true);
    pan->rootForBounds = nullptr;
    EXPECT_FALSE(pan->ConstrainToBounds(true));
    EXPECT_EQ(X(), 900);
}

TEST_F(CameraPan, DragMovesTheCameraAgainstThePointerThenCoasts) {
    // The first step past the threshold is swallowed: four steps of 30 pixels.
    const float released = DragBy(30, 5);
    EXPECT_NEAR(released, -4 * 30 * kUnitsPerPixel, 1e-3);
    EXPECT_FALSE(pan->isPressed());
    EXPECT_LT(X(), released - 1);  // coasting on
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 600));
    // Speed at release: 8.33 units a frame averaged in four halvings, 234.4
    // units/s; decayed by 0.9% a millisecond it covers 234.4 * 0.001 * 0.991
    // / 0.009 = 25.81 units. The view stays inside the map.
    EXPECT_NEAR(X(), released - 25.81f, 0.05f);
    EXPECT_EQ(pan->CalculateConstrainOffset().sqrMagnitude(), 0);
    EXPECT_EQ(cam->GetTransform()->GetPosition().y, 0);  // the drag was horizontal

    // A wheel turn up: 10 units/s of upward momentum, 1.101 units in all.
    pan->scrollWheelFactor = 0.01f;
    const float x = X();
    Input::InjectMouseScroll({0, 1});
    Step();
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 600));
    EXPECT_NEAR(cam->GetTransform()->GetPosition().y, 10 * 0.001f * 0.991f / 0.009f, 0.005f);
    EXPECT_EQ(X(), x);
}

TEST_F(CameraPan, PulledPastTheEdgeItSpringsBackOrNeverLeaves) {
    const float edge = -500 + kHalfW;
    EXPECT_LT(DragBy(300, 6), edge - 10);
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 600));
    EXPECT_NEAR(X(), edge, 0.02f);

    pan->dragEffect = UICameraPan::DragEffect::None;
    cam->GetTransform()->SetPosition({0, 0, -10});
    EXPECT_NEAR(DragBy(30, 5), -4 * 30 * kUnitsPerPixel, 1e-3);
    Step(10);
    EXPECT_NEAR(X(), -4 * 30 * kUnitsPerPixel, 1e-3);  // no momentum
    DragBy(300, 6);
    EXPECT_NEAR(X(), edge, 1e-3);  // clamped at every step
}

class CameraFit : public ToolkitFixture {
protected:
    void TearDown() override {
        engine::Screen::Reset();
        ToolkitFixture::TearDown();
    }
};

TEST_F(CameraFit, ViewportFollowsTheCornersAsTheUICameraSeesThem) {
    auto tl = UIKit::AddChild(panelGo.get());
    auto br = UIKit::AddChild(panelGo.get());
    auto insetGo = engine::GameObject::Create("Inset Camera");
    auto inset = insetGo->AddComponent<engine::Camera>();
    inset->SetOrthographic(true);
    auto follower = insetGo->AddComponent<UIViewportFollower>();
    follower->topLeft = Ref<engine::Transform>(tl->GetTransform());
    follower->bottomRight = Ref<engine::Transform>(br->GetTransform());
    follower->fullSize = 5;
    struct Case {
        Vector3 tl, br;
        engine::Rect rect;
        float size;
    } cases[] = {
        {{-320, 180, 0}, {320, -180, 0}, {0.25f, 0.25f, 0.5f, 0.5f}, 2.5f},
        {{-800, 400, 0}, {0, 0, 0}, {0, 0.5f, 0.5f, 0.5f}, 2.5f},  // cut at the screen's edge
        {{-640, 360, 0}, {640, -360, 0}, {0, 0, 1, 1}, 5},
        // Crossed corners: an empty rectangle, the size left as it was.
        {{100, 0, 0}, {-100, 100, 0}, {(100 + 640) / 1280.0f, 0.5f, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        tl->GetTransform()->SetLocalPosition(c.tl);
        br->GetTransform()->SetLocalPosition(c.br);
        Step();
        const engine::Rect r = inset->GetRect();
        EXPECT_NEAR(r.x, c.rect.x, 1e-4) << c.tl.x;
        EXPECT_NEAR(r.y, c.rect.y, 1e-4) << c.tl.x;
        EXPECT_NEAR(r.width, c.rect.width, 1e-4) << c.tl.x;
        EXPECT_NEAR(r.height, c.rect.height, 1e-4) << c.tl.x;
        EXPECT_NEAR(inset->GetOrthographicSize(), c.size, 1e-4) << c.tl.x;
    }
    // Without a corner nothing changes.
    follower->bottomRight = nullptr;
    inset->SetRect({0, 0, 1, 1});
    Step();
    EXPECT_EQ(inset->GetRect(), engine::Rect(0, 0, 1, 1));
}

TEST_F(CameraFit, OrthographicSizeFollowsTheScreenHeight) {
    auto freeGo = engine::GameObject::Create("Free Camera");
    auto free = freeGo->AddComponent<engine::Camera>();
    free->SetOrthographic(true);
    auto freeFit = freeGo->AddComponent<UIPixelPerfectCamera>();
    engine::Camera* ui = UICamera::list().front()->cachedCamera();
    ui->GetGameObject()->AddComponent<UIPixelPerfectCamera>();  // under the root: 2/720 units a pixel
    struct Case {
        int height;
        float unitsPerPixel, viewportHeight;
        float freeSize, uiSize;
    } cases[] = {
        {720, 1, 1, 360, 1},
        {1440, 1, 1, 720, 2},
        {1440, 2, 1, 1440, 2},
        {720, 1, 0.5f, 180, 1},
    };
    for (const Case& c : cases) {
        engine::Screen::SetResolution(1280, c.height, false);
        freeFit->unitsPerPixel = c.unitsPerPixel;
        free->SetRect({0, 0, 1, c.viewportHeight});
        Step();
        EXPECT_NEAR(free->GetOrthographicSize(), c.freeSize, 1e-3) << c.height;
        EXPECT_NEAR(ui->GetOrthographicSize(), c.uiSize, 1e-4) << c.height;
    }
    // A perspective camera keeps its projection.
    free->SetOrthographic(false);
    free->SetOrthographicSize(7);
    Step();
    EXPECT_EQ(free->GetOrthographicSize(), 7);
}
